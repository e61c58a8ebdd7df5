#pragma once

#include <cstdint>

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/ui/rect.h"

namespace engine {

// Places a widget inside its parent's rectangle: the anchors pick a point or a stretch of the
// parent, the pivot is the widget's own reference point, anchoredPosition moves the pivot from
// the anchor point and sizeDelta adds to the size the anchors give. A root canvas covers the
// screen. Screen pixels from the bottom-left corner.
class RectTransform final : public Cloneable<RectTransform> {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0.0f};
    Vector2 sizeDelta{100.0f, 100.0f};

    // Composed from the parents on every call, so it is never stale (which parent rectangle
    // and canvas it follows is looked up again only when the hierarchy changed).
    Rect ScreenRect() const;
    Vector2 Size() const { return ScreenRect().size; }
    // The pivot's screen position; setting it moves anchoredPosition.
    Vector2 Position() const;
    void SetPosition(const Vector2& screen);
    // Fills the parent: anchors (0, 0) to (1, 1), no offsets.
    void Stretch();

private:
    // What the rectangle follows, as found at a hierarchy version of the scene. A copy (a
    // clone, placed elsewhere) looks them up afresh.
    struct Links {
        Links() = default;
        Links(const Links&) {}
        Links& operator=(const Links&) {
            found = false;
            return *this;
        }
        std::uint64_t version = 0;
        bool found = false;
        bool fillsScreen = false;               // a root canvas
        const RectTransform* parent = nullptr;  // null: the screen
    };
    const Links& Linked() const;
    Rect Screen() const;

    mutable Links links_;
};

}  // namespace engine
