/*
 * Prepares a form once in OnInit and keeps its drawing order in step with its place among the
 * other forms. OnInit adds the canvas parts that are missing, stretches the form and sets fonts
 * and translations. OnDepthChanged then shifts the canvases whenever the UI manager moves the
 * form. The main font is shared by the forms and has to be set before they are initialized.
 */
#include "game/ui/ui_form_base.h"

#include "engine/scene/game_object.h"
#include "engine/ui/canvas_raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text.h"
#include "framework/ui/ui_form.h"
#include "game/services/game_entry.h"

engine::Font UIFormBase::s_MainFont;

namespace {

template <class T>
T& GetOrAdd(engine::GameObject& object) {
    T* found = object.GetComponent<T>();
    return found != nullptr ? *found : object.AddComponent<T>();
}

// Authored texts holding a dot are dictionary keys.
void Translate(engine::TextGraphic& text) {
    // Any dot counts, so an authored sentence with a full stop is looked up as a key too.
    if (!text.text.empty() && text.text.find('.') != std::string::npos) {
        text.text = GameEntry::Localization().GetString(text.text);
    }
}

}  // namespace

void UIFormBase::OnInit(const std::any& userData) {
    framework::UIFormLogic::OnInit(userData);
    engine::GameObject& object = GetGameObject();
    engine::Canvas& canvas = GetOrAdd<engine::Canvas>(object);
    canvas.overrideSorting = true;
    m_CachedCanvas = canvas;
    // The authored order is kept as a base that each later depth calculation adds back in.
    m_OriginalDepth = canvas.sortingOrder;
    m_CanvasGroup = GetOrAdd<engine::CanvasGroup>(object);
    GetOrAdd<engine::RectTransform>(object).Stretch();
    GetOrAdd<engine::CanvasRaycaster>(object);
    for (engine::Text* text : object.GetComponentsInChildren<engine::Text>(true)) {
        text->font = s_MainFont;
        Translate(*text);
    }
    for (engine::RichText* text : object.GetComponentsInChildren<engine::RichText>(true)) {
        Translate(*text);
    }
}

void UIFormBase::OnDepthChanged(int uiGroupDepth, int depthInUIGroup) {
    const int old = Depth();
    framework::UIFormLogic::OnDepthChanged(uiGroupDepth, depthInUIGroup);
    // Group 2, place 3 and original depth 5 give 20305. From a current depth of 5 the delta is
    // 20300.
    const int delta =
        uiGroupDepth * GroupDepthFactor + depthInUIGroup * DepthFactor + m_OriginalDepth - old;
    // Shifting by the delta keeps nested canvases in their order relative to the form: one at 6
    // moves to 20306. Inactive ones are included so they are right when shown.
    for (engine::Canvas* canvas : GetGameObject().GetComponentsInChildren<engine::Canvas>(true)) {
        canvas->sortingOrder += delta;
    }
}

int UIFormBase::Depth() const {
    const engine::Canvas* canvas = m_CachedCanvas.Get();
    return canvas != nullptr ? canvas->sortingOrder : 0;
}

void UIFormBase::Close() {
    StopAllRoutines();
    if (const framework::UIForm* form = GetUIForm()) {
        GameEntry::UI().CloseUIForm(form->SerialId());
    }
}

// Forms already initialized keep their font, since texts receive it only in OnInit.
void UIFormBase::SetMainFont(const engine::Font& font) {
    if (font.Empty()) {
        return;
    }
    // Texts open their face when drawn, so nothing needs warming up here.
    s_MainFont = font;
}
