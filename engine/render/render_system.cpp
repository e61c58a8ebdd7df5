/*
 * Gathers what enrolled components want drawn into one reused frame and drives the renderer with
 * it. Components enrol by raw pointer, so they must withdraw before they die. At the render stage
 * RenderNow has Collect empty and refill the frame and run the overlays on it; then the renderer
 * draws it, waiting captures are served and the window presents.
 */
#include "engine/render/render_system.h"

#include <algorithm>

#include "engine/render/block_grid.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/scene/scene.h"

namespace engine {

namespace {
template <class T>
void Erase(std::vector<T*>& v, T* p) {
    // Keeps the order of the rest, which is the order of the draws and decides between cameras of
    // equal depth; a pointer not enrolled is ignored.
    auto it = std::find(v.begin(), v.end(), p);
    if (it != v.end())
        v.erase(it);
}
}  // namespace

RenderSystem::RenderSystem(Application& app, Renderer& renderer, Window& window)
    : app_(app), renderer_(renderer), window_(window) {
    app_.services().Provide(this);
    system_ = SystemRegistration(
        app, app.AddSystem(
                 FrameStage::Render, stage_order::kRender, [this] { RenderNow(); }, "render"));
}

RenderSystem::~RenderSystem() {
    app_.services().Remove(this);
}

void RenderSystem::Add(MeshRenderer& r) {
    renderers_.push_back(&r);
}
void RenderSystem::Remove(MeshRenderer& r) {
    Erase(renderers_, &r);
}
void RenderSystem::Add(BlockGrid& g) {
    grids_.push_back(&g);
}
void RenderSystem::Remove(BlockGrid& g) {
    Erase(grids_, &g);
}
void RenderSystem::Add(Camera& c) {
    cameras_.push_back(&c);
}
void RenderSystem::Remove(Camera& c) {
    Erase(cameras_, &c);
}
void RenderSystem::Add(Light& l) {
    lights_.push_back(&l);
}
void RenderSystem::Remove(Light& l) {
    Erase(lights_, &l);
}

int RenderSystem::AddOverlay(Overlay overlay) {
    // Ids count up and are not reused, so removing one twice cannot hit a newer overlay.
    overlays_.emplace_back(nextOverlay_, std::move(overlay));
    return nextOverlay_++;
}

void RenderSystem::RemoveOverlay(int id) {
    std::erase_if(overlays_, [id](const auto& o) { return o.first == id; });
}

void RenderSystem::CaptureNextFrame(std::function<void(const Bitmap*)> done) {
    captures_.push_back(std::move(done));
}

Camera* RenderSystem::MainCamera() const {
    Camera* best = nullptr;
    for (Camera* c : cameras_) {
        // Strictly greater: with depths 0, 2, 2 the first enrolled of the two at 2 wins.
        if (!best || c->depth > best->depth)
            best = c;
    }
    return best;
}

const RenderFrame& RenderSystem::Collect() {
    frame_.screenSize = window_.Size();
    frame_.draws.clear();
    frame_.meshes.clear();
    frame_.lights.clear();
    frame_.uiVertices.clear();
    frame_.uiBatches.clear();
    Camera* cam = MainCamera();
    // Without a camera the matrices and clear colour keep their earlier values, so check this flag
    // before using the view.
    frame_.hasCamera = cam != nullptr;
    if (cam) {
        frame_.view = cam->ViewMatrix();
        frame_.projection = cam->ProjectionMatrix(frame_.screenSize);
        frame_.clearColor = cam->clearColor;
    }
    frame_.draws.reserve(renderers_.size());
    for (MeshRenderer* r : renderers_) {
        const Transform& t = r->GetTransform();
        std::shared_ptr<const Bitmap> texture;
        if (r->material) {
            if (auto main = r->material->GetTexture(Material::kMainTex))
                texture = main->Pixels();
        }
        frame_.draws.push_back({r->mesh, t.LocalToWorldMatrix(), r->color,
                                r->GetGameObject().Layer(), std::move(texture)});
    }
    for (BlockGrid* g : grids_) {
        const Matrix4 world = g->GetTransform().LocalToWorldMatrix();
        for (const auto& mesh : g->Meshes())
            frame_.meshes.push_back({mesh, world});
    }
    for (Light* l : lights_) {
        const Transform& t = l->GetTransform();
        frame_.lights.push_back({l->type == Light::Type::Directional, t.Position(), t.Forward(),
                                 l->color, l->intensity, l->range});
    }
    // Overlays run last, in the order they were added. They must not add or remove overlays here,
    // since that changes the vector being walked.
    for (auto& [id, overlay] : overlays_)
        overlay(frame_);
    return frame_;
}

void RenderSystem::RenderNow() {
    renderer_.Render(Collect());
    if (!captures_.empty()) {
        // Moved out first, so that a callback asking for another capture joins the next frame's
        // list instead of growing the one being walked.
        auto waiting = std::move(captures_);
        captures_.clear();
        Bitmap pixels;
        // One read serves all who wait. The bitmap dies when this block ends, so callbacks must
        // copy what they keep.
        const bool read = renderer_.ReadPixels(pixels);
        for (auto& done : waiting)
            done(read ? &pixels : nullptr);
    }
    window_.Present();
}

}  // namespace engine
