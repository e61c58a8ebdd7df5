#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <utility>

#include "engine/render/camera.h"
#include "engine/render/gl/primitive_geometry.h"
#include "engine/render/gl/view_frustum.h"

namespace {

using namespace engine;

TEST(PrimitiveGeometryTest, EveryMeshIsClosedUnderItsRadiusWithUnitNormals) {
    const PrimitiveMesh meshes[] = {PrimitiveMesh::Cube,     PrimitiveMesh::Sphere,
                                    PrimitiveMesh::Cylinder, PrimitiveMesh::Capsule,
                                    PrimitiveMesh::Plane,    PrimitiveMesh::Quad,
                                    PrimitiveMesh::Cone};
    for (PrimitiveMesh m : meshes) {
        for (auto detail : {PrimitiveGeometry::Detail::Full, PrimitiveGeometry::Detail::Low}) {
            SCOPED_TRACE(testing::Message()
                         << static_cast<int>(m) << " detail " << static_cast<int>(detail));
            const auto g = PrimitiveGeometry::Build(m, detail);
            ASSERT_FALSE(g.indices.empty());
            EXPECT_EQ(g.indices.size() % 3, 0u);
            for (auto i : g.indices)
                EXPECT_LT(i, g.vertices.size());
            for (const auto& v : g.vertices) {
                EXPECT_LE(glm::length(v.position), g.radius + 1e-4f);
                EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
                EXPECT_TRUE(v.uv.x >= 0.0f && v.uv.x <= 1.0f && v.uv.y >= 0.0f && v.uv.y <= 1.0f)
                    << v.uv.x << "," << v.uv.y;
            }
            // The far mesh has the same bounds, so that culling treats both alike.
            EXPECT_EQ(g.radius, PrimitiveGeometry::Build(m).radius);
        }
    }
    // A far pawn costs fewer triangles than a near one.
    for (PrimitiveMesh m : {PrimitiveMesh::Sphere, PrimitiveMesh::Capsule}) {
        EXPECT_LT(PrimitiveGeometry::Build(m, PrimitiveGeometry::Detail::Low).indices.size(),
                  PrimitiveGeometry::Build(m).indices.size());
    }
    // The extents the templates rely on: unit cube, cylinder two high, sphere one across.
    float top = 0.0f;
    for (const auto& v : PrimitiveGeometry::Build(PrimitiveMesh::Cylinder).vertices)
        top = std::max(top, v.position.y);
    EXPECT_FLOAT_EQ(top, 1.0f);
    EXPECT_FLOAT_EQ(PrimitiveGeometry::Build(PrimitiveMesh::Sphere).radius, 0.5f);
}

// The renderer culls back faces of closed meshes: a triangle wound the other way is a hole.
TEST(PrimitiveGeometryTest, ClosedMeshesWindEveryFaceLikeTheCube) {
    for (PrimitiveMesh m : {PrimitiveMesh::Cube, PrimitiveMesh::Sphere, PrimitiveMesh::Cylinder,
                            PrimitiveMesh::Capsule, PrimitiveMesh::Cone}) {
        for (auto detail : {PrimitiveGeometry::Detail::Full, PrimitiveGeometry::Detail::Low}) {
            SCOPED_TRACE(testing::Message()
                         << static_cast<int>(m) << " detail " << static_cast<int>(detail));
            ASSERT_TRUE(PrimitiveGeometry::IsClosed(m));
            const auto g = PrimitiveGeometry::Build(m, detail);
            for (std::size_t i = 0; i + 2 < g.indices.size(); i += 3) {
                const auto& a = g.vertices[g.indices[i]];
                const auto& b = g.vertices[g.indices[i + 1]];
                const auto& c = g.vertices[g.indices[i + 2]];
                const Vector3 face = glm::cross(b.position - a.position, c.position - a.position);
                if (glm::length(face) < 1e-6f)
                    continue;  // collapsed at a pole
                EXPECT_LT(glm::dot(face, a.normal + b.normal + c.normal), 0.0f)
                    << "triangle " << i / 3;
            }
        }
    }
}

// Every triangle costs the rasteriser its set-up, so none may be collapsed; and leaving one
// out must not open a hole: each edge, taken by the positions of its ends, borders exactly one
// triangle on each side.
TEST(PrimitiveGeometryTest, ClosedMeshesAreWatertightWithoutCollapsedTriangles) {
    using Key = std::array<long, 3>;
    const auto key = [](const Vector3& p) {
        return Key{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
    };
    for (PrimitiveMesh m : {PrimitiveMesh::Cube, PrimitiveMesh::Sphere, PrimitiveMesh::Cylinder,
                            PrimitiveMesh::Capsule, PrimitiveMesh::Cone}) {
        for (auto detail : {PrimitiveGeometry::Detail::Full, PrimitiveGeometry::Detail::Low}) {
            SCOPED_TRACE(testing::Message()
                         << static_cast<int>(m) << " detail " << static_cast<int>(detail));
            const auto g = PrimitiveGeometry::Build(m, detail);
            std::map<std::pair<Key, Key>, int> edges;
            for (std::size_t i = 0; i + 2 < g.indices.size(); i += 3) {
                const Vector3 p[3] = {g.vertices[g.indices[i]].position,
                                      g.vertices[g.indices[i + 1]].position,
                                      g.vertices[g.indices[i + 2]].position};
                EXPECT_GT(glm::length(glm::cross(p[1] - p[0], p[2] - p[0])), 1e-6f)
                    << "triangle " << i / 3;
                for (int e = 0; e < 3; ++e)
                    ++edges[{key(p[e]), key(p[(e + 1) % 3])}];
            }
            for (const auto& [edge, count] : edges) {
                EXPECT_EQ(count, 1);
                const auto back = edges.find({edge.second, edge.first});
                EXPECT_TRUE(back != edges.end() && back->second == 1);
            }
        }
    }
}

// Detail is picked by the size of the round outline on screen, taken as kRoundRadius.
TEST(PrimitiveGeometryTest, SurfacesOfRevolutionAreRoundAtTheirRoundRadius) {
    for (PrimitiveMesh m : {PrimitiveMesh::Sphere, PrimitiveMesh::Cylinder, PrimitiveMesh::Capsule,
                            PrimitiveMesh::Cone}) {
        SCOPED_TRACE(static_cast<int>(m));
        ASSERT_TRUE(PrimitiveGeometry::HasLowDetail(m));
        float widest = 0.0f;
        for (const auto& v : PrimitiveGeometry::Build(m).vertices)
            widest = std::max(widest, glm::length(Vector2(v.position.x, v.position.z)));
        EXPECT_NEAR(widest, PrimitiveGeometry::kRoundRadius, 1e-5f);
    }
}

TEST(PrimitiveGeometryTest, QuadShowsTheTextureUprightFromItsFront) {
    // Seen from -z (its front) +x is on the right: the top-left corner samples uv (0, 0).
    for (const auto& v : PrimitiveGeometry::Build(PrimitiveMesh::Quad).vertices) {
        EXPECT_EQ(v.uv.x, v.position.x < 0.0f ? 0.0f : 1.0f);
        EXPECT_EQ(v.uv.y, v.position.y > 0.0f ? 0.0f : 1.0f);
    }
    // A cylinder's side runs from the bottom of the texture at its foot to the top at its head.
    for (const auto& v : PrimitiveGeometry::Build(PrimitiveMesh::Cylinder).vertices) {
        if (std::abs(v.normal.y) < 0.5f) {
            EXPECT_EQ(v.uv.y, v.position.y > 0.0f ? 0.0f : 1.0f);
        }
    }
}

struct CullCase {
    const char* name;
    Vector3 centre;
    float radius;
    bool visible;
};

TEST(ViewFrustumTest, CullsSpheresOutsideTheGameCameraView) {
    // The game camera: 30 high, pitched 65 degrees down, looking along +z.
    Camera camera;
    Matrix4 view = glm::inverse(TRS({0, 30, -14}, quat::Euler(65, 0, 0), vec3::One));
    Matrix4 projection = camera.ProjectionMatrix({1280, 720});
    const ViewFrustum frustum(projection * view);
    const CullCase cases[] = {
        {"centre of view", {0, 0, 0}, 0.5f, true},
        {"far right", {200, 0, 0}, 1.0f, false},
        {"far left", {-200, 0, 0}, 1.0f, false},
        {"behind the camera", {0, 30, -40}, 1.0f, false},
        {"beyond the far plane", {0, 0, 5000}, 1.0f, false},
        {"big sphere reaching in", {60, 0, 0}, 50.0f, true},
        {"just under the camera's foot", {0, 0, -13}, 1.0f, true},
    };
    for (const CullCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frustum.Intersects(c.centre, c.radius), c.visible);
    }
}

}  // namespace
