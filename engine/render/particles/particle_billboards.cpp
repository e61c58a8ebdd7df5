/*
 * Adds one camera-facing quad per particle to each collected frame. The constructor enrols Collect
 * as an overlay, which the render system calls after gathering the scene; the destructor withdraws
 * it, so the render system must outlive this object.
 */
#include "engine/render/particles/particle_billboards.h"

#include "engine/particles/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"

namespace engine {

ParticleBillboards::ParticleBillboards(RenderSystem& render, Scene& scene)
    : render_(render), scene_(scene) {
    overlay_ = render_.AddOverlay([this](RenderFrame& frame) { Collect(frame); });
}

ParticleBillboards::~ParticleBillboards() {
    render_.RemoveOverlay(overlay_);
}

void ParticleBillboards::Collect(RenderFrame& frame) const {
    // Without a camera there is nothing to face, and the view may be left from an earlier frame.
    if (!frame.hasCamera)
        return;
    // The camera's axes: a quad's -z face turned to them faces the camera.
    const Matrix4 camera = glm::inverse(frame.view);
    const Vector3 right(camera[0]), up(camera[1]), forward(camera[2]);
    for (Transform* root : scene_.Roots()) {
        GameObject& object = root->GetGameObject();
        if (!object.ActiveInHierarchy())
            continue;
        for (ParticleSystem* ps : object.GetComponentsInChildren<ParticleSystem>()) {
            if (!ps->IsActiveAndEnabled())
                continue;
            const int layer = ps->GetGameObject().Layer();
            for (const Particle& p : ps->Particles()) {
                Matrix4 world(1.0f);
                // The unit quad's axes become the camera's, scaled: a particle of size 0.2 gets
                // columns 0.2 long and so is 0.2 across.
                world[0] = Vector4(right * p.size, 0.0f);
                world[1] = Vector4(up * p.size, 0.0f);
                world[2] = Vector4(forward * p.size, 0.0f);
                world[3] = Vector4(p.position, 1.0f);
                frame.draws.push_back({PrimitiveMesh::Quad, world, p.color, layer});
            }
        }
    }
}

}  // namespace engine
