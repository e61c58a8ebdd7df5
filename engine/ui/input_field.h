#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text_graphic.h"

namespace engine {

// An editable line: a press focuses it; typed text (and the input method's composition) goes
// into it, Backspace removes the last character, Return or a press elsewhere ends the edit.
// Shows its value through `textComponent` and `placeholder` while empty.
class InputField final : public Cloneable<InputField, Selectable> {
public:
    Ref<TextGraphic> textComponent;
    Ref<GameObject> placeholder;
    // In characters (code points); 0 is the built-in bound.
    int characterLimit = 0;

    const std::string& Value() const { return value_; }
    // Replaces the value (cut to the limit) and notifies when it changed.
    void SetValue(const std::string& value);
    void AddValueChangedListener(std::function<void(const std::string&)> listener);
    void AddEndEditListener(std::function<void(const std::string&)> listener);

    bool IsFocused() const { return focused_; }
    void Focus();
    void EndEdit();
    // The caret's rectangle on screen, when focused and in its visible blink phase.
    bool CaretRect(Rect& out) const;

    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEventData& e) override;

private:
    static constexpr std::size_t kMaxCharacters = 256;
    std::size_t Limit() const;
    void Notify();

    std::string value_;
    std::string composition_;
    bool focused_ = false;
    double focusTime_ = 0.0;
    std::vector<std::function<void(const std::string&)>> changed_;
    std::vector<std::function<void(const std::string&)>> ended_;
};

}  // namespace engine
