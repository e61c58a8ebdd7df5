#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/math.h"

namespace engine {

// An opaque mesh built at run time with a colour per vertex, wound as the primitives are
// (front-facing from outside), so that its back faces can be culled. `centre` and `radius`
// bound it in its own space, for culling.
struct ColoredMesh {
    struct Vertex {
        Vector3 position;
        Vector3 normal;
        Color color;
    };
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    Vector3 centre{0.0f};
    float radius = 0.0f;
};

}  // namespace engine
