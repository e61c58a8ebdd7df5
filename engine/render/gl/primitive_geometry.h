#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/primitive_mesh.h"

namespace engine {

// Vertices and triangle indices of a primitive in its own space: a unit cube, a sphere of
// diameter 1, cylinder and capsule 2 high and 1 across, a 10 x 10 ground plane facing +y, a
// unit quad facing -z and a cone 1 high. `radius` bounds it from its origin (for culling).
// Texture coordinates run from the top-left (0, 0): each face of a cube, the plane and the
// quad hold the whole texture; surfaces of revolution wrap it once around, caps map it flat.
// Low detail has fewer segments and rings on the surfaces of revolution, for those small on
// screen.
// Closed meshes wind every triangle one way as seen from outside (that of the cube's faces,
// front-facing for the renderer), so that their back faces can be culled.
struct PrimitiveGeometry {
    enum class Detail { Full, Low };

    struct Vertex {
        Vector3 position;
        Vector3 normal;
        Vector2 uv;
    };
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    float radius = 1.0f;

    // The radius of the round outline of every surface of revolution in its own space (they
    // are all one unit across): how large it is on screen decides its detail.
    static constexpr float kRoundRadius = 0.5f;

    static PrimitiveGeometry Build(PrimitiveMesh mesh, Detail detail = Detail::Full);
    // Everything but the one-sided plane and quad.
    static bool IsClosed(PrimitiveMesh mesh) {
        return mesh != PrimitiveMesh::Plane && mesh != PrimitiveMesh::Quad;
    }
    // The surfaces of revolution; the others are the same at both details.
    static bool HasLowDetail(PrimitiveMesh mesh) {
        return mesh == PrimitiveMesh::Sphere || mesh == PrimitiveMesh::Capsule ||
               mesh == PrimitiveMesh::Cylinder || mesh == PrimitiveMesh::Cone;
    }
};

}  // namespace engine
