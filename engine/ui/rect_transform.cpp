#include "engine/ui/rect_transform.h"

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace engine {

Rect RectTransform::ParentRect() const {
    const Canvas* canvas = GetComponent<Canvas>();
    const Transform* parent = GetTransform().Parent();
    const RectTransform* parentRect =
        parent ? parent->GetGameObject().GetComponent<RectTransform>() : nullptr;
    if (!parentRect || (canvas && canvas->IsRootCanvas())) {
        const UiSystem* ui = App().services().Get<UiSystem>();
        return Rect{{0.0f, 0.0f}, ui ? ui->ScreenSize() : Vector2{0.0f}};
    }
    return parentRect->ScreenRect();
}

Rect RectTransform::ScreenRect() const {
    const Canvas* canvas = GetComponent<Canvas>();
    const Rect parent = ParentRect();
    if (canvas && canvas->IsRootCanvas())
        return parent;
    const Vector2 size = (anchorMax - anchorMin) * parent.size + sizeDelta;
    const Vector2 anchorPoint = parent.min + glm::mix(anchorMin, anchorMax, pivot) * parent.size;
    return Rect{anchorPoint + anchoredPosition - pivot * size, size};
}

Vector2 RectTransform::Position() const {
    const Rect r = ScreenRect();
    return r.min + pivot * r.size;
}

void RectTransform::SetPosition(const Vector2& screen) {
    anchoredPosition += screen - Position();
}

void RectTransform::Stretch() {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    anchoredPosition = {0.0f, 0.0f};
    sizeDelta = {0.0f, 0.0f};
}

}  // namespace engine
