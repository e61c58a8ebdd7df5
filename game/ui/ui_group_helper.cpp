/*
 * Each UI group gets one scene object with a stretched rect, a canvas and a raycaster, built in
 * the constructor and destroyed with the helper. Later depth changes touch only the canvas's
 * sorting order, and forms are parented to the object's transform.
 */
#include "game/ui/ui_group_helper.h"

#include "engine/ui/canvas_raycaster.h"
#include "engine/ui/rect_transform.h"

UIGroupHelper::UIGroupHelper(engine::Scene& scene, const std::string& groupName)
    : scene_(scene), object_(scene.CreateGameObject("UIGroup." + groupName)) {
    engine::GameObject& object = *object_;
    object.AddComponent<engine::RectTransform>().Stretch();
    engine::Canvas& canvas = object.AddComponent<engine::Canvas>();
    canvas.overrideSorting = true;
    m_CachedCanvas = canvas;
    object.AddComponent<engine::CanvasRaycaster>();
}

UIGroupHelper::~UIGroupHelper() {
    // The object can be gone before the helper, so the reference is checked before it is
    // destroyed.
    if (engine::GameObject* object = object_.Get()) {
        scene_.Destroy(*object);
    }
}

void UIGroupHelper::SetDepth(int depth) {
    m_Depth = depth;
    if (engine::Canvas* canvas = m_CachedCanvas.Get()) {
        canvas->overrideSorting = true;
        canvas->sortingOrder = depth * DepthFactor;
    }
}

engine::Transform* UIGroupHelper::FormParent() const {
    engine::GameObject* object = object_.Get();
    return object != nullptr ? &object->GetTransform() : nullptr;
}
