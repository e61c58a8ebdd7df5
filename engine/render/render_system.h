#pragma once

#include <functional>
#include <vector>

#include "engine/core/application.h"
#include "engine/render/render_frame.h"

namespace engine {

class BlockGrid;
class Camera;
class Light;
class MeshRenderer;
class Renderer;
class Window;

// At the render stage: collects the enabled mesh renderers, block grids, lights and the main camera
// into a RenderFrame, hands it to the renderer and presents the window. Offers itself as a service
// so that mesh renderers can enrol; build it before the scene's objects and keep it until the
// scene is gone.
class RenderSystem {
public:
    RenderSystem(Application& app, Renderer& renderer, Window& window);
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // Enrolment by the components' OnEnable / OnDisable.
    void Add(MeshRenderer& r);
    void Remove(MeshRenderer& r);
    void Add(BlockGrid& g);
    void Remove(BlockGrid& g);
    void Add(Camera& c);
    void Remove(Camera& c);
    void Add(Light& l);
    void Remove(Light& l);
    // The enabled camera of highest depth, or null.
    Camera* MainCamera() const;
    // Adds to each collected frame after the scene (the UI's screen-space draws).
    using Overlay = std::function<void(RenderFrame&)>;
    int AddOverlay(Overlay overlay);
    void RemoveOverlay(int id);
    // The next rendered frame is read back before it is presented and handed to `done`
    // (null when the renderer cannot read pixels, as headless).
    void CaptureNextFrame(std::function<void(const Bitmap*)> done);

    const RenderFrame& Collect();
    void RenderNow();

private:
    Application& app_;
    Renderer& renderer_;
    Window& window_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<BlockGrid*> grids_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<std::pair<int, Overlay>> overlays_;
    int nextOverlay_ = 1;
    std::vector<std::function<void(const Bitmap*)>> captures_;
    RenderFrame frame_;
    SystemRegistration system_;
};

}  // namespace engine
