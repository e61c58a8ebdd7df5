/*
 * Computes a widget's screen rectangle by walking up through its parents. The geometry is worked
 * out afresh on each call, while the links to follow are cached against the scene's hierarchy
 * version.
 */
#include "engine/ui/rect_transform.h"

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace engine {

const RectTransform::Links& RectTransform::Linked() const {
    const std::uint64_t version = GetGameObject().GetScene().HierarchyVersion();
    // The cached parent pointer is used only while the version matches; after a hierarchy change
    // it is looked up again before use.
    if (links_.found && links_.version == version)
        return links_;
    const Canvas* canvas = GetComponent<Canvas>();
    const Transform* parent = GetTransform().Parent();
    links_.version = version;
    links_.found = true;
    links_.fillsScreen = canvas && canvas->IsRootCanvas();
    links_.parent = parent && !links_.fillsScreen
                        ? parent->GetGameObject().GetComponent<RectTransform>()
                        : nullptr;
    return links_;
}

Rect RectTransform::Screen() const {
    const UiSystem* ui = App().services().Get<UiSystem>();
    return Rect{{0.0f, 0.0f}, ui ? ui->ScreenSize() : Vector2{0.0f}};
}

Rect RectTransform::ScreenRect() const {
    const Links& links = Linked();
    if (links.fillsScreen)
        return Screen();
    const Rect parent = links.parent ? links.parent->ScreenRect() : Screen();
    // With both anchors at 0.5 in an 800 x 600 parent at the origin, the anchors add no size, so
    // sizeDelta 100 x 100 is the size; the anchor point is (400, 300) and a centred pivot puts min
    // at (350, 250).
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

// The pivot can stay as it is: with no offsets its share cancels out and the rectangle equals the
// parent's.
void RectTransform::Stretch() {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    anchoredPosition = {0.0f, 0.0f};
    sizeDelta = {0.0f, 0.0f};
}

}  // namespace engine
