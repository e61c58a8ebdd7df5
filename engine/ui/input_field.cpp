/*
 * Runs one text edit from focus to end. While focused, Update applies the frame's input events to
 * a copy of the value, stores the result through SetValue, and then ends the edit if Return or a
 * press elsewhere asked for it. LateUpdate passes the value plus the unfinished composition to the
 * text graphic, and CaretRect places the caret from the size that graphic was last drawn at.
 */
#include "engine/ui/input_field.h"

#include <algorithm>
#include <cmath>

#include "engine/core/application.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

// UTF-8 bytes after the first of a code point have the form 10xxxxxx.
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The first `n` code points of `s`.
std::string Prefix(const std::string& s, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t seen = 0; i < s.size(); ++i) {
        // Stops at the first byte of code point n + 1, so a multi-byte character is never split:
        // for "aéb" and n = 2 it stops at byte 3.
        if (!IsContinuation(s[i]) && seen++ == n)
            break;
    }
    return s.substr(0, i);
}

void PopCodePoint(std::string& s) {
    // Trailing continuation bytes go first, then the lead byte below, so one call removes one
    // whole code point.
    while (!s.empty() && IsContinuation(s.back()))
        s.pop_back();
    if (!s.empty())
        s.pop_back();
}

constexpr double kBlinkPeriod = 1.0;

}  // namespace

std::size_t InputField::Limit() const {
    return characterLimit > 0 ? std::min<std::size_t>(characterLimit, kMaxCharacters)
                              : kMaxCharacters;
}

void InputField::Notify() {
    // Iterates over a copy, so a listener may add further listeners without invalidating the loop.
    auto calls = changed_;
    for (auto& call : calls)
        call(value_);
}

void InputField::SetValue(const std::string& value) {
    std::string cut = Prefix(value, Limit());
    // Compared after cutting, so typing into a full field changes nothing and notifies nobody.
    if (cut == value_)
        return;
    value_ = std::move(cut);
    Notify();
}

void InputField::AddValueChangedListener(std::function<void(const std::string&)> listener) {
    if (listener)
        changed_.push_back(std::move(listener));
}

void InputField::AddEndEditListener(std::function<void(const std::string&)> listener) {
    if (listener)
        ended_.push_back(std::move(listener));
}

void InputField::Focus() {
    if (focused_ || !IsInteractable())
        return;
    focused_ = true;
    // The blink phase counts from here, so the caret is visible at the moment of focus.
    focusTime_ = GetTime().UnscaledTimeSinceStart();
    composition_.clear();
}

void InputField::EndEdit() {
    if (!focused_)
        return;
    // Cleared before the listeners run, so a listener that calls EndEdit again returns at once.
    focused_ = false;
    composition_.clear();
    auto calls = ended_;
    for (auto& call : calls)
        call(value_);
}

bool InputField::CaretRect(Rect& out) const {
    const TextGraphic* text = textComponent.Get();
    const auto* rt = text ? text->GetComponent<RectTransform>() : nullptr;
    if (!focused_ || !rt)
        return false;
    const double since = GetTime().UnscaledTimeSinceStart() - focusTime_;
    if (std::fmod(since, kBlinkPeriod) >= kBlinkPeriod * 0.5)
        return false;
    const Rect r = rt->ScreenRect();
    const Vector2 drawn = text->DrawnSize();
    const int column = static_cast<int>(text->alignment) % 3;
    const int row = static_cast<int>(text->alignment) / 3;
    const float height = static_cast<float>(text->fontSize);
    // The caret sits at the end of the drawn string. Centred (column 1) in a 200 wide rectangle
    // with 80 drawn, the string starts at 60 and x is 140 from the left edge.
    const float x = r.min.x + (r.size.x - drawn.x) * 0.5f * static_cast<float>(column) + drawn.x;
    const float top = r.Max().y - (r.size.y - height) * 0.5f * static_cast<float>(row);
    out = Rect{{x + 1.0f, top - height}, {2.0f, height}};
    return true;
}

void InputField::Update() {
    if (!focused_)
        return;
    if (!IsInteractable()) {
        EndEdit();
        return;
    }
    const auto* input = App().services().Get<InputSystem>();
    if (!input)
        return;
    const auto* rt = GetComponent<RectTransform>();
    // Works on a copy, so several events in one frame lead to at most one change notification from
    // here.
    std::string value = value_;
    bool end = false;
    for (const InputEvent& e : input->EventsThisFrame()) {
        if (e.kind == InputEvent::Kind::Text) {
            value += e.text;
        } else if (e.kind == InputEvent::Kind::KeyDown && e.key == Key::Backspace) {
            PopCodePoint(value);
        } else if (e.kind == InputEvent::Kind::KeyDown && e.key == Key::Return) {
            end = true;
        } else if (e.kind == InputEvent::Kind::PointerDown && rt &&
                   !rt->ScreenRect().Contains(e.position)) {
            end = true;
        }
    }
    composition_ = input->Composition();
    SetValue(value);
    // Ending waits until the value is stored, so end listeners receive the text typed in the same
    // frame.
    if (end)
        EndEdit();
}

void InputField::LateUpdate() {
    if (TextGraphic* text = textComponent.Get())
        text->text = value_ + composition_;
    if (GameObject* p = placeholder.Get()) {
        const bool show = value_.empty() && composition_.empty();
        if (p->ActiveSelf() != show)
            p->SetActive(show);
    }
}

void InputField::OnDisable() {
    EndEdit();
    Selectable::OnDisable();
}

void InputField::OnPointerDown(const PointerEventData&) {
    Focus();
}

}  // namespace engine
