#include "engine/render/block_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace {

using namespace engine;

const BlockGrid::Style kUnit = {{{0, 0, 0}, {1, 1, 1}, {0.6f, 0.5f, 0.4f, 1}}};
const Color kBody{0.42f, 0.45f, 0.52f, 1};
const Color kCap{0.55f, 0.58f, 0.65f, 1};
// A body with a narrow gap to its neighbours and a plate on top sunk half into it.
const BlockGrid::Style kCapped = {{{0.01f, 0, 0.01f}, {0.99f, 1, 0.99f}, kBody},
                                  {{0.1f, 0.98f, 0.1f}, {0.9f, 1.02f, 0.9f}, kCap}};

using Cells = std::vector<std::pair<int, int>>;

// A face as "x,z +y@1.00": the cell it belongs to, its outward side and its plane.
struct FaceArea {
    float area = 0.0f;
    Color color;
};
using Faces = std::map<std::string, FaceArea>;

// The part of a convex polygon on one side of the plane coordinate[k] = bound.
std::vector<Vector3> Clip(const std::vector<Vector3>& polygon, int k, float bound, bool above) {
    std::vector<Vector3> out;
    const auto inside = [&](const Vector3& p) { return above ? p[k] >= bound : p[k] <= bound; };
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vector3& a = polygon[i];
        const Vector3& b = polygon[(i + 1) % polygon.size()];
        if (inside(a))
            out.push_back(a);
        if (inside(a) != inside(b))
            out.push_back(a + (b - a) * ((bound - a[k]) / (b[k] - a[k])));
    }
    return out;
}

float Area(const std::vector<Vector3>& polygon) {
    Vector3 sum{0.0f};
    for (std::size_t i = 1; i + 1 < polygon.size(); ++i)
        sum += glm::cross(polygon[i] - polygon[0], polygon[i + 1] - polygon[0]);
    return glm::length(sum) * 0.5f;
}

// Every triangle of every chunk, cut along the cells and gathered into the faces of the cells
// they cover. Each triangle's winding must face out along its vertices' normal, as the
// renderer's back-face culling expects.
Faces FacesOf(BlockGrid& grid) {
    Faces faces;
    for (const auto& mesh : grid.Meshes()) {
        for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            const auto& a = mesh->vertices[mesh->indices[i]];
            const auto& b = mesh->vertices[mesh->indices[i + 1]];
            const auto& c = mesh->vertices[mesh->indices[i + 2]];
            const Vector3 outward =
                -glm::normalize(glm::cross(b.position - a.position, c.position - a.position));
            EXPECT_NEAR(glm::distance(outward, a.normal), 0.0f, 1e-4f);
            int axis = 0;
            for (int k = 1; k < 3; ++k) {
                if (std::abs(outward[k]) > std::abs(outward[axis]))
                    axis = k;
            }
            // Just inside the block, so that a side on a cell border falls in its own cell.
            const std::vector<Vector3> triangle = {a.position - outward * 0.005f,
                                                   b.position - outward * 0.005f,
                                                   c.position - outward * 0.005f};
            const Vector3 lo = glm::min(triangle[0], glm::min(triangle[1], triangle[2]));
            const Vector3 hi = glm::max(triangle[0], glm::max(triangle[1], triangle[2]));
            for (int x = static_cast<int>(std::floor(lo.x));
                 x <= static_cast<int>(std::floor(hi.x)); ++x) {
                for (int z = static_cast<int>(std::floor(lo.z));
                     z <= static_cast<int>(std::floor(hi.z)); ++z) {
                    auto part = Clip(triangle, 0, static_cast<float>(x), true);
                    part = Clip(part, 0, static_cast<float>(x + 1), false);
                    part = Clip(part, 2, static_cast<float>(z), true);
                    part = Clip(part, 2, static_cast<float>(z + 1), false);
                    const float area = Area(part);
                    if (area < 1e-6f)
                        continue;
                    const std::string key =
                        fmt::format("{},{} {}{}@{:.2f}", x, z, outward[axis] > 0 ? '+' : '-',
                                    "xyz"[axis], a.position[axis]);
                    faces[key].area += area;
                    faces[key].color = a.color;
                }
            }
        }
    }
    return faces;
}

std::set<std::string> Keys(const Faces& faces) {
    std::set<std::string> keys;
    for (const auto& [key, face] : faces)
        keys.insert(key);
    return keys;
}

// A unit block's faces that no neighbour and not the ground hides, found cell by cell.
std::set<std::string> OpenUnitFaces(const Cells& cells) {
    const std::set<std::pair<int, int>> standing(cells.begin(), cells.end());
    std::set<std::string> keys;
    for (const auto& [x, z] : cells) {
        keys.insert(fmt::format("{},{} +y@1.00", x, z));
        const struct {
            int dx, dz;
            const char* side;
            int plane;
        } sides[] = {{-1, 0, "-x", x}, {1, 0, "+x", x + 1}, {0, -1, "-z", z}, {0, 1, "+z", z + 1}};
        for (const auto& s : sides) {
            if (!standing.count({x + s.dx, z + s.dz}))
                keys.insert(fmt::format("{},{} {}@{}.00", x, z, s.side, s.plane));
        }
    }
    return keys;
}

BlockGrid Filled(const Cells& cells, const BlockGrid::Style& style = kUnit) {
    BlockGrid grid;
    const int id = grid.StyleId(style);
    for (const auto& [x, z] : cells)
        EXPECT_TRUE(grid.Set(x, z, id));
    return grid;
}

TEST(BlockGridTest, AChunkHoldsExactlyTheFacesNoNeighbourAndNotTheGroundHides) {
    const struct {
        const char* name;
        Cells cells;
        std::size_t faces;
    } cases[] = {
        {"a lone block", {{0, 0}}, 5},
        {"two neighbours", {{0, 0}, {1, 0}}, 8},
        {"an L", {{0, 0}, {1, 0}, {0, 1}}, 11},
        {"neighbours across a chunk border", {{15, 3}, {16, 3}}, 8},
        {"a lone block left of and below the origin", {{-1, -1}}, 5},
        {"a ring round a hole",
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}},
         24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BlockGrid grid = Filled(c.cells);
        const Faces faces = FacesOf(grid);
        EXPECT_EQ(Keys(faces), OpenUnitFaces(c.cells));
        EXPECT_EQ(faces.size(), c.faces);
        for (const auto& [key, face] : faces)
            EXPECT_NEAR(face.area, 1.0f, 1e-4f) << key;
    }
}

TEST(BlockGridTest, BoxesWithAGapKeepTheirSidesAndHideWhatIsInsideAnother) {
    const std::set<std::string> lone = {"0,0 +y@1.00", "0,0 -x@0.01", "0,0 +x@0.99", "0,0 -z@0.01",
                                        "0,0 +z@0.99", "0,0 +y@1.02", "0,0 -x@0.10", "0,0 +x@0.90",
                                        "0,0 -z@0.10", "0,0 +z@0.90"};
    BlockGrid one = Filled({{0, 0}}, kCapped);
    const Faces faces = FacesOf(one);
    EXPECT_EQ(Keys(faces), lone);
    EXPECT_EQ(faces.at("0,0 +y@1.02").color, kCap);
    EXPECT_NEAR(faces.at("0,0 +y@1.02").area, 0.64f, 1e-4f);
    EXPECT_EQ(faces.at("0,0 +x@0.99").color, kBody);
    EXPECT_NEAR(faces.at("0,0 +x@0.99").area, 0.98f, 1e-4f);

    // The gap between two neighbours can be looked into: both keep all ten faces.
    BlockGrid two = Filled({{0, 0}, {1, 0}}, kCapped);
    const Faces pair = FacesOf(two);
    EXPECT_EQ(pair.size(), 20u);
    EXPECT_TRUE(pair.count("0,0 +x@0.99"));
    EXPECT_TRUE(pair.count("1,0 -x@1.01"));
}

TEST(BlockGridTest, MeetingFacesMergeAndShareTheirVertices) {
    BlockGrid grid = Filled({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    ASSERT_EQ(grid.Meshes().size(), 1u);
    const ColoredMesh& mesh = *grid.Meshes()[0];
    std::set<std::vector<float>> distinct;
    int tops = 0;
    for (const auto& v : mesh.vertices) {
        distinct.insert({v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y,
                         v.normal.z, v.color.r, v.color.g, v.color.b, v.color.a});
        tops += v.normal.y > 0.5f ? 1 : 0;
    }
    EXPECT_EQ(distinct.size(), mesh.vertices.size());
    // The four tops are one quad, each side of the square another, meeting at their corners.
    EXPECT_EQ(tops, 4);
    EXPECT_EQ(mesh.indices.size(), 5u * 6u);
    // The bounds hold the blocks.
    EXPECT_NEAR(glm::distance(mesh.centre, Vector3(1, 0.5f, 1)), 0.0f, 1e-5f);
    EXPECT_NEAR(mesh.radius, std::sqrt(9.0f) / 2.0f, 1e-5f);
}

TEST(BlockGridTest, ACellChangeRebuildsItsChunkAndTheNeighbourAcrossABorder) {
    Cells floor;
    for (int x = 0; x < 3; ++x) {
        for (int z = 0; z < 3; ++z)
            floor.emplace_back(x, z);
    }
    BlockGrid grid = Filled(floor);
    const int unit = grid.StyleId(kUnit);
    EXPECT_EQ(FacesOf(grid).size(), 9u + 12u);
    const auto before = grid.Meshes()[0];
    EXPECT_EQ(grid.Meshes()[0], before) << "rebuilt without a change";

    // A crate goes: the hole shows the four faces around it.
    grid.Clear(1, 1);
    EXPECT_EQ(grid.At(1, 1), -1);
    EXPECT_NE(grid.Meshes()[0], before);
    Cells ring = floor;
    std::erase(ring, std::pair{1, 1});
    EXPECT_EQ(Keys(FacesOf(grid)), OpenUnitFaces(ring));
    EXPECT_TRUE(FacesOf(grid).count("1,0 +z@1.00"));

    // It is put back.
    ASSERT_TRUE(grid.Set(1, 1, unit));
    EXPECT_EQ(Keys(FacesOf(grid)), OpenUnitFaces(floor));

    // A block beside a chunk border hides a face of the neighbouring chunk, and shows it again
    // when it goes; a chunk far away keeps its mesh.
    ASSERT_TRUE(grid.Set(15, 0, unit));
    ASSERT_TRUE(grid.Set(40, 0, unit));
    const auto far = grid.Meshes().back();
    ASSERT_TRUE(grid.Set(16, 0, unit));
    EXPECT_FALSE(FacesOf(grid).count("15,0 +x@16.00"));
    grid.Clear(16, 0);
    EXPECT_TRUE(FacesOf(grid).count("15,0 +x@16.00"));
    EXPECT_EQ(grid.Meshes().back(), far);

    // An emptied chunk has no mesh.
    grid.Clear(40, 0);
    grid.Clear(15, 0);
    EXPECT_EQ(grid.Meshes().size(), 1u);
}

TEST(BlockGridTest, StylesAreSharedAndUnknownOnesRefused) {
    BlockGrid grid;
    const int unit = grid.StyleId(kUnit);
    const int capped = grid.StyleId(kCapped);
    EXPECT_NE(unit, capped);
    EXPECT_EQ(grid.StyleId(kUnit), unit);
    for (int unknown : {-1, capped + 1}) {
        EXPECT_FALSE(grid.Set(0, 0, unknown)) << unknown;
        EXPECT_EQ(grid.At(0, 0), -1);
    }
    EXPECT_TRUE(grid.Meshes().empty());
    ASSERT_TRUE(grid.Set(0, 0, capped));
    EXPECT_EQ(grid.At(0, 0), capped);
    // Another block on the cell takes its place.
    ASSERT_TRUE(grid.Set(0, 0, unit));
    EXPECT_EQ(FacesOf(grid).size(), 5u);
}

}  // namespace
