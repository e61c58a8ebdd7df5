#pragma once

#include <vector>

#include "engine/math/math.h"
#include "engine/render/primitive_mesh.h"

namespace engine {

// What one frame draws, collected from the scene so that backends need not know it.
struct RenderFrame {
    struct Draw {
        PrimitiveMesh mesh;
        Matrix4 world;
        Color color;
        int layer;
    };
    struct LightData {
        bool directional;
        Vector3 position;
        Vector3 direction;
        Color color;
        float intensity;
        float range;
    };

    bool hasCamera = false;
    Matrix4 view{1.0f};
    Matrix4 projection{1.0f};
    Color clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    Vector2 screenSize{0.0f};
    std::vector<Draw> draws;
    std::vector<LightData> lights;
};

}  // namespace engine
