#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/application.h"
#include "engine/input/pointer_handler.h"
#include "engine/render/render_frame.h"
#include "engine/ui/text_cache.h"

namespace engine {

class Canvas;
class GameObject;
class RenderSystem;
class TextRasterizer;
class Window;

// Draws the enrolled canvases into each rendered frame, in ascending sorting order, each
// canvas's widgets in hierarchy order (later on top), and finds the topmost widget under the
// pointer for the canvas raycasters. Offers itself as a service; build it before the scene's
// objects. Without a rasteriser (headless) texts draw nothing.
class UiSystem {
public:
    UiSystem(Application& app, Window& window, RenderSystem& render,
             TextRasterizer* rasterizer = nullptr);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    Vector2 ScreenSize() const;
    // Null without a rasteriser.
    TextCache* Texts() { return texts_ ? &*texts_ : nullptr; }

    void Add(Canvas& canvas);
    void Remove(Canvas& canvas);

    // The handler of the topmost raycast target of `canvas` under the point (or of the first
    // parent with one); a target without any handler blocks the pointer without reacting.
    PointerHandler* Raycast(Canvas& canvas, const Vector2& screenPosition);
    bool IsBlocker(const PointerHandler* handler) const { return handler == &blocker_; }

    void Collect(RenderFrame& frame);

private:
    struct Blocker final : PointerHandler {};

    Application& app_;
    Window& window_;
    RenderSystem& render_;
    int overlay_ = 0;
    std::optional<TextCache> texts_;
    std::vector<Canvas*> canvases_;
    Blocker blocker_;
};

}  // namespace engine
