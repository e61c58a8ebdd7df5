/*
 * Enrols the mesh renderer for drawing while it is enabled; without a render system both calls do
 * nothing.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/application.h"
#include "engine/render/render_system.h"

namespace engine {

void MeshRenderer::OnEnable() {
    if (auto* rs = App().services().Get<RenderSystem>())
        rs->Add(*this);
}

void MeshRenderer::OnDisable() {
    if (auto* rs = App().services().Get<RenderSystem>())
        rs->Remove(*this);
}

}  // namespace engine
