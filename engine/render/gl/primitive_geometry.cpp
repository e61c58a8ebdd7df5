/*
 * Generates the vertex and index lists of the primitive meshes on the CPU, with no graphics calls.
 * Build picks the segment counts for the requested detail, then composes each shape from flat
 * quads, surfaces of revolution and flat discs. The helpers append to one geometry and offset
 * their indices by the vertices already there, so a shape can combine several of them. Build also
 * sets the radius, the distance from the origin to the farthest vertex, which must be changed
 * along with a shape's dimensions.
 */
#include "engine/render/gl/primitive_geometry.h"

#include <cmath>

namespace engine {

namespace {

using Vertex = PrimitiveGeometry::Vertex;

// The corners are origin, origin + u, origin + u + v and origin + v, split along the diagonal from
// origin. The order of u and v decides the winding; the normal is stored as given and not checked
// against it.
void Quad(PrimitiveGeometry& g, Vector3 origin, Vector3 u, Vector3 v, Vector3 normal) {
    const auto base = static_cast<std::uint32_t>(g.vertices.size());
    g.vertices.push_back({origin, normal, {0, 1}});
    g.vertices.push_back({origin + u, normal, {1, 1}});
    g.vertices.push_back({origin + u + v, normal, {1, 0}});
    g.vertices.push_back({origin + v, normal, {0, 0}});
    g.indices.insert(g.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Each face has its own four vertices, 24 in total, because a shared corner could not carry three
// different flat normals. On all six faces u × v points against the normal: the first has (1,0,0)
// × (0,1,0) = (0,0,1) with normal (0,0,-1). Swapping u and v would turn a face over for culling.
void Cube(PrimitiveGeometry& g) {
    const float h = 0.5f;
    Quad(g, {-h, -h, -h}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    Quad(g, {h, -h, h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    Quad(g, {-h, -h, h}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0});
    Quad(g, {h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0});
    Quad(g, {-h, h, -h}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    Quad(g, {-h, -h, h}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0});
    g.radius = std::sqrt(3.0f) * h;
}

// A surface of revolution around y through the profile points (radius, height); normals
// from the profile's slope.
void Lathe(PrimitiveGeometry& g, const std::vector<Vector2>& profile, int segments) {
    // The profile must run from bottom to top, or the normals point inwards, and needs at least
    // two points, since the texture coordinate divides by rows - 1.
    const auto base = static_cast<std::uint32_t>(g.vertices.size());
    const int rows = static_cast<int>(profile.size());
    for (int i = 0; i < rows; ++i) {
        // The end rows have one neighbour only, so the clamping makes the slope there one-sided.
        const Vector2 prev = profile[std::max(i - 1, 0)];
        const Vector2 next = profile[std::min(i + 1, rows - 1)];
        const Vector2 tangent = next - prev;
        // The tangent turned a quarter towards the outside. The cone's (-0.5, 1) gives (1, 0.5),
        // normalized to about (0.89, 0.45): outwards and slightly up.
        Vector2 n2{tangent.y, -tangent.x};
        if (glm::length(n2) > 0.0f)
            n2 = glm::normalize(n2);
        // One vertex more than there are segments: the last repeats the first position with u = 1
        // instead of 0, so the texture doesn't run backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * mathf::Pi * static_cast<float>(s) / static_cast<float>(segments);
            const float c = std::cos(a), sn = std::sin(a);
            const Vector2 uv{static_cast<float>(s) / static_cast<float>(segments),
                             1.0f - static_cast<float>(i) / static_cast<float>(rows - 1)};
            g.vertices.push_back({{profile[i].x * c, profile[i].y, profile[i].x * sn},
                                  {n2.x * c, n2.y, n2.x * sn},
                                  uv});
        }
    }
    // At a pole a row's vertices meet in one point: of each quad touching it only one
    // triangle has an area, the other would only cost the rasteriser its set-up.
    const auto isPole = [&](int i) { return std::abs(profile[i].x) < 1e-6f; };
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    for (int i = 0; i + 1 < rows; ++i) {
        const bool lowerPole = isPole(i), upperPole = isPole(i + 1);
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            const std::uint32_t a = base + static_cast<std::uint32_t>(i) * stride + s;
            const std::uint32_t b = a + stride;
            // This triangle has its edge on the lower row, the next one on the upper row. A full
            // sphere has 6 bands of 12 segments: 12 triangles in each pole band and 24 in the
            // other four, 120 in all.
            if (!lowerPole)
                g.indices.insert(g.indices.end(), {a, a + 1, b});
            if (!upperPole)
                g.indices.insert(g.indices.end(), {a + 1, b + 1, b});
        }
    }
}

// A fan around a centre vertex, with a rim of its own so that the flat normal doesn't mix with the
// side's.
void Disc(PrimitiveGeometry& g, float y, float r, bool up, int segments) {
    const auto centre = static_cast<std::uint32_t>(g.vertices.size());
    const Vector3 n{0, up ? 1.0f : -1.0f, 0};
    g.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.0f * mathf::Pi * static_cast<float>(s) / static_cast<float>(segments);
        const float c = std::cos(a), sn = std::sin(a);
        g.vertices.push_back({{r * c, y, r * sn}, n, {0.5f + 0.5f * c, 0.5f - 0.5f * sn}});
    }
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
        // Seen from below the rim runs the other way round, so the downward disc swaps its two rim
        // vertices to keep facing outwards.
        if (up)
            g.indices.insert(g.indices.end(), {centre, centre + 1 + s, centre + 2 + s});
        else
            g.indices.insert(g.indices.end(), {centre, centre + 2 + s, centre + 1 + s});
    }
}

// Both ends are included, giving steps + 1 points. Rising angles between -π/2 and π/2 yield the
// bottom-to-top order Lathe needs.
std::vector<Vector2> Arc(float r, float centreY, float from, float to, int steps) {
    std::vector<Vector2> out;
    for (int i = 0; i <= steps; ++i) {
        const float a = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
        out.push_back({r * std::cos(a), centreY + r * std::sin(a)});
    }
    return out;
}

}  // namespace

PrimitiveGeometry PrimitiveGeometry::Build(PrimitiveMesh mesh, Detail detail) {
    const bool full = detail == Detail::Full;
    // Pawns are a capsule and a sphere, hundreds of them on screen at a distance: a dozen
    // segments round them off; the rarer cylinders and cones keep more.
    const int roundSegments = full ? 12 : 8;
    const int sphereRings = full ? 6 : 4;
    const int capRings = full ? 3 : 2;
    const int segments = full ? 24 : 12;
    const float halfPi = mathf::Pi / 2.0f;
    PrimitiveGeometry g;
    switch (mesh) {
        case PrimitiveMesh::Cube:
            Cube(g);
            break;
        case PrimitiveMesh::Sphere:
            Lathe(g, Arc(0.5f, 0.0f, -halfPi, halfPi, sphereRings), roundSegments);
            g.radius = 0.5f;
            break;
        case PrimitiveMesh::Cylinder:
            Lathe(g, {{0.5f, -1.0f}, {0.5f, 1.0f}}, segments);
            Disc(g, 1.0f, 0.5f, true, segments);
            Disc(g, -1.0f, 0.5f, false, segments);
            g.radius = std::sqrt(1.25f);
            break;
        case PrimitiveMesh::Capsule: {
            // Two quarter arcs around heights -0.5 and 0.5. The first ends at (0.5, -0.5) and the
            // second starts at (0.5, 0.5), so the band Lathe puts between them is the straight
            // wall.
            auto profile = Arc(0.5f, -0.5f, -halfPi, 0.0f, capRings);
            auto top = Arc(0.5f, 0.5f, 0.0f, halfPi, capRings);
            profile.insert(profile.end(), top.begin(), top.end());
            Lathe(g, profile, roundSegments);
            g.radius = 1.0f;
            break;
        }
        case PrimitiveMesh::Plane:
            Quad(g, {-5, 0, -5}, {0, 0, 10}, {10, 0, 0}, {0, 1, 0});
            g.radius = std::sqrt(50.0f);
            break;
        case PrimitiveMesh::Quad:
            Quad(g, {-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
            g.radius = std::sqrt(0.5f);
            break;
        case PrimitiveMesh::Cone:
            Lathe(g, {{0.5f, -0.5f}, {0.0f, 0.5f}}, segments);
            Disc(g, -0.5f, 0.5f, false, segments);
            // The base rim is farthest from the origin, √(0.25 + 0.25) ≈ 0.71, against 0.5 for the
            // tip.
            g.radius = std::sqrt(0.5f);
            break;
    }
    return g;
}

}  // namespace engine
