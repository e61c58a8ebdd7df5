#pragma once

namespace engine {

class RenderSystem;
class Scene;
struct RenderFrame;

// Draws the living particles of the scene's active particle systems as quads that face the
// camera, sized and coloured per particle, in every rendered frame.
class ParticleBillboards {
public:
    ParticleBillboards(RenderSystem& render, Scene& scene);
    ~ParticleBillboards();
    ParticleBillboards(const ParticleBillboards&) = delete;
    ParticleBillboards& operator=(const ParticleBillboards&) = delete;

    void Collect(RenderFrame& frame) const;

private:
    RenderSystem& render_;
    Scene& scene_;
    int overlay_;
};

}  // namespace engine
