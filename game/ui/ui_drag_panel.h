#pragma once

#include <functional>

#include "engine/input/pointer_handler.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/rect_transform.h"

// A panel the player may drag around the screen; it never leaves the screen. Positions are
// screen pixels.
class UIDragPanel final : public engine::Cloneable<UIDragPanel>, public engine::PointerHandler {
public:
    using DragEndCallback = std::function<void(const engine::Vector2& screenPosition)>;

    // Set in the layout.
    bool zeroPivot = false;

    engine::Ref<engine::RectTransform> rectTran;
    engine::Vector2 panelSize{0.0f};

    void Awake() override;
    void OnBeginDrag(const engine::PointerEventData& e) override;
    void OnDrag(const engine::PointerEventData& e) override;
    void OnEndDrag(const engine::PointerEventData& e) override;

    // An empty callback is ignored and leaves the previous one.
    void AddDragEndCallback(DragEndCallback callback);

    // Where the pivot may sit on one axis for the pointer at `pointer`, so that the panel of
    // `size` with its pivot at `pivot` stays within [0, screen].
    static float ClampAxis(float pointer, float size, float pivot, float screen);

private:
    engine::Vector2 ScreenSize() const;

    DragEndCallback dragEndCallback;
};
