/*
 * Keeps blocks as style ids in chunks of cells and turns each chunk into one mesh of its visible
 * faces. Set and Clear edit a cell and mark the chunks whose faces may change; nothing is built
 * until Meshes is called, which rebuilds the marked chunks and drops the empty ones. Build walks a
 * chunk's cells, asks Hidden about each box face and passes the rest to a MeshWriter. The writer
 * collects faces first and needs a closing Finish call, which merges them, writes vertices and
 * indices and computes the bounds.
 */
#include "engine/render/block_grid.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <tuple>
#include <unordered_map>

#include "engine/core/application.h"
#include "engine/render/render_system.h"

namespace engine {

namespace {

using Vertex = ColoredMesh::Vertex;

// Block boxes sit on a grid of unit cells: coordinates that should meet are equal up to this.
constexpr float kEpsilon = 1e-4f;

// Whether `other` fills the space just outside the face of `face` on the given side.
bool Covers(const BlockGrid::Box& other, const BlockGrid::Box& face, int axis, bool positive) {
    // One box has to span the whole face on both other axes. Two boxes that cover it only together
    // do not count, so the face is kept.
    for (int across : {(axis + 1) % 3, (axis + 2) % 3}) {
        if (other.min[across] > face.min[across] + kEpsilon ||
            other.max[across] < face.max[across] - kEpsilon)
            return false;
    }
    if (positive) {
        // The other box must touch or cross the plane and also reach beyond it. For a face at 1, a
        // box from 1 to 2 covers it, while the face's own box from 0 to 1 does not, so callers
        // need not skip that box.
        const float plane = face.max[axis];
        return other.min[axis] <= plane + kEpsilon && other.max[axis] > plane + kEpsilon;
    }
    const float plane = face.min[axis];
    return other.max[axis] >= plane - kEpsilon && other.min[axis] < plane - kEpsilon;
}

// Faces of neighbouring boxes that meet share their corners: one vertex each.
struct VertexKey {
    // Position, normal and colour in that order. With the normal in the key, faces that meet at an
    // angle keep separate vertices and stay flat shaded.
    std::array<float, 10> values;
    bool operator==(const VertexKey&) const = default;
};
struct VertexKeyHash {
    std::size_t operator()(const VertexKey& k) const {
        std::size_t h = 0;
        for (float f : k.values)
            h = h * 1000003u ^ std::bit_cast<std::uint32_t>(f);
        return h;
    }
};

// Faces on one plane in one colour that meet along a whole edge are merged into one
// rectangle before they are written: a flat floor of a chunk is a single quad.
class MeshWriter {
public:
    // Only a reference is kept, so the mesh must outlive the writer.
    explicit MeshWriter(ColoredMesh& mesh) : mesh_(mesh) {}

    // The face of `box` along `axis` on its `positive` side.
    void Face(BlockGrid::Box box, int axis, bool positive) {
        // Flattens the copy onto the wanted side: a box from 0 to 1 along the axis becomes 1 to 1
        // for the positive face and 0 to 0 for the other.
        if (positive)
            box.min[axis] = box.max[axis];
        else
            box.max[axis] = box.min[axis];
        faces_.push_back({box, axis, positive});
    }

    // Call once, after the last Face. The first pass joins faces into strips and the second joins
    // strips into rectangles: 16 x 16 equal top faces become 16 strips along z, then one quad.
    void Finish() {
        Merge(1);
        Merge(2);
        for (const Pending& f : faces_)
            Write(f);
        Bound();
    }

private:
    struct Pending {
        BlockGrid::Box rect;  // flat along `axis`
        int axis;
        bool positive;
    };

    // Merges faces that follow each other along the axis `step` after their own.
    void Merge(int step) {
        // Everything two faces must share to be merged comes first, and the start along the merge
        // direction comes last. Sorting by it puts candidates next to each other in the order in
        // which they meet.
        const auto key = [step](const Pending& f) {
            // For a top face (axis 1), step 1 merges along z with x across, and step 2 along x
            // with z across. Adding 3 keeps the remainder from going negative.
            const int along = (f.axis + step) % 3, across = (f.axis + 3 - step) % 3;
            const Color& c = f.rect.color;
            return std::tuple{f.axis,
                              f.positive,
                              f.rect.min[f.axis],
                              c.r,
                              c.g,
                              c.b,
                              c.a,
                              f.rect.min[across],
                              f.rect.max[across],
                              f.rect.min[along]};
        };
        std::sort(faces_.begin(), faces_.end(),
                  [&](const Pending& a, const Pending& b) { return key(a) < key(b); });
        std::vector<Pending> merged;
        for (const Pending& f : faces_) {
            if (!merged.empty()) {
                Pending& last = merged.back();
                const int along = (f.axis + step) % 3;
                auto lastKey = key(last), faceKey = key(f);
                // Levels the last field so that the comparison below looks at the other nine. The
                // index must follow if fields are added to the key.
                std::get<9>(lastKey) = std::get<9>(faceKey);
                // Plane, colour and extent across must be exactly equal; the tolerance applies
                // just to the seam where one face ends and the next begins.
                if (lastKey == faceKey &&
                    std::abs(last.rect.max[along] - f.rect.min[along]) <= kEpsilon) {
                    last.rect.max[along] = f.rect.max[along];
                    continue;
                }
            }
            merged.push_back(f);
        }
        faces_ = std::move(merged);
    }

    // Front-facing from outside.
    void Write(const Pending& f) {
        // The two axes after the face's own, in cyclic order, so that the corner order below means
        // the same turn for x, y and z faces.
        const int u = (f.axis + 1) % 3, v = (f.axis + 2) % 3;
        Vector3 normal{0.0f};
        normal[f.axis] = f.positive ? 1.0f : -1.0f;
        std::array<Vector3, 4> corners;
        // In (u, v) the corners run (min, min), (max, min), (max, max), (min, max).
        for (int i = 0; i < 4; ++i) {
            corners[i][f.axis] = f.rect.min[f.axis];
            corners[i][u] = i == 1 || i == 2 ? f.rect.max[u] : f.rect.min[u];
            corners[i][v] = i >= 2 ? f.rect.max[v] : f.rect.min[v];
        }
        // Corners 0-1-2-3 turn about +axis; the outside of a positive face sees them the other
        // way round.
        if (f.positive)
            std::swap(corners[1], corners[3]);
        // Four vertices serve two triangles, which share the diagonal from corner 0 to corner 2.
        std::array<std::uint32_t, 4> ids;
        for (int i = 0; i < 4; ++i)
            ids[i] = Add({corners[i], normal, f.rect.color});
        mesh_.indices.insert(mesh_.indices.end(), {ids[0], ids[1], ids[2], ids[0], ids[2], ids[3]});
    }

    // The sphere surrounds the bounding box of the vertices. A box of 16 x 1 x 16 gives a radius
    // of about 11.3. An empty mesh keeps the zero centre and radius.
    void Bound() {
        if (mesh_.vertices.empty())
            return;
        Vector3 lo{std::numeric_limits<float>::max()}, hi{std::numeric_limits<float>::lowest()};
        for (const Vertex& vertex : mesh_.vertices) {
            lo = glm::min(lo, vertex.position);
            hi = glm::max(hi, vertex.position);
        }
        mesh_.centre = (lo + hi) * 0.5f;
        mesh_.radius = glm::length(hi - lo) * 0.5f;
    }

private:
    std::uint32_t Add(const Vertex& vertex) {
        const VertexKey key{{vertex.position.x, vertex.position.y, vertex.position.z,
                             vertex.normal.x, vertex.normal.y, vertex.normal.z, vertex.color.r,
                             vertex.color.g, vertex.color.b, vertex.color.a}};
        // The current vertex count is the index a new vertex will get, so the push must follow at
        // once. For a known key the proposed index is ignored and the stored one returned.
        const auto [it, added] =
            ids_.try_emplace(key, static_cast<std::uint32_t>(mesh_.vertices.size()));
        if (added)
            mesh_.vertices.push_back(vertex);
        return it->second;
    }

    ColoredMesh& mesh_;
    std::unordered_map<VertexKey, std::uint32_t, VertexKeyHash> ids_;
    std::vector<Pending> faces_;
};

BlockGrid::Box Shifted(BlockGrid::Box box, Vector3 by) {
    box.min += by;
    box.max += by;
    return box;
}

}  // namespace

void BlockGrid::OnEnable() {
    // Without a RenderSystem service the grid still works but is not registered for drawing.
    if (auto* rs = App().services().Get<RenderSystem>())
        rs->Add(*this);
}

void BlockGrid::OnDisable() {
    if (auto* rs = App().services().Get<RenderSystem>())
        rs->Remove(*this);
}

int BlockGrid::StyleId(const Style& style) {
    // An id is an index into styles_, from which nothing is removed, so ids handed out earlier
    // stay valid. The search is linear in the number of styles.
    for (std::size_t i = 0; i < styles_.size(); ++i) {
        if (styles_[i] == style)
            return static_cast<int>(i);
    }
    styles_.push_back(style);
    return static_cast<int>(styles_.size()) - 1;
}

bool BlockGrid::Set(int x, int z, int style) {
    // Checked before the chunk look-up, which would otherwise create an empty chunk for a refused
    // id.
    if (style < 0 || style >= static_cast<int>(styles_.size()))
        return false;
    Chunk& chunk = chunks_[KeyOf(x, z)];
    int& cell = chunk.cells[IndexOf(x, z)];
    // Setting the same style again leaves the chunk's mesh as it is.
    if (cell == style)
        return true;
    // Counts occupied cells: replacing one style by another leaves the count alone.
    chunk.standing += cell < 0 ? 1 : 0;
    cell = style;
    MarkDirty(x, z);
    return true;
}

void BlockGrid::Clear(int x, int z) {
    // Uses find so that clearing an untouched area creates no chunk. A chunk that becomes empty
    // stays until Meshes erases it.
    const auto it = chunks_.find(KeyOf(x, z));
    if (it == chunks_.end() || it->second.cells[IndexOf(x, z)] < 0)
        return;
    it->second.cells[IndexOf(x, z)] = -1;
    --it->second.standing;
    MarkDirty(x, z);
}

int BlockGrid::At(int x, int z) const {
    const auto it = chunks_.find(KeyOf(x, z));
    return it == chunks_.end() ? -1 : it->second.cells[IndexOf(x, z)];
}

void BlockGrid::MarkDirty(int x, int z) {
    changed_ = true;
    // A neighbour across a chunk border shows or hides the face towards the cell.
    for (const auto& [dx, dz] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        // Inside a chunk the five look-ups hit the same one. At x = 15 the cell x + 1 = 16 belongs
        // to chunk 1, which is marked too if it exists.
        if (const auto it = chunks_.find(KeyOf(x + dx, z + dz)); it != chunks_.end())
            it->second.dirty = true;
    }
}

const std::vector<std::shared_ptr<const ColoredMesh>>& BlockGrid::Meshes() {
    if (!changed_)
        return meshes_;
    // The list is refilled, but chunks that are not dirty keep their mesh pointer, by which
    // GlRenderer recognises geometry it has already uploaded.
    meshes_.clear();
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        // Erasing an empty chunk does not alter its neighbours' faces, because At gives -1 for a
        // missing chunk as it does for an empty cell.
        if (it->second.standing == 0) {
            it = chunks_.erase(it);
            continue;
        }
        if (it->second.dirty) {
            it->second.mesh = Build(it->first);
            it->second.dirty = false;
        }
        meshes_.push_back(it->second.mesh);
        ++it;
    }
    changed_ = false;
    return meshes_;
}

bool BlockGrid::Hidden(const Box& box, int axis, bool positive, int x, int z, int style) const {
    // The box is in its cell's space here, so y = 0 is the ground.
    if (axis == 1 && !positive && box.min.y <= kEpsilon)
        return true;  // on the ground
    for (const Box& other : styles_[style]) {
        if (Covers(other, box, axis, positive))
            return true;
    }
    // Cells have neighbours only in x and z, so boxes of the same cell alone can hide a top or
    // bottom face.
    if (axis == 1)
        return false;
    const int step = positive ? 1 : -1;
    const int nx = x + (axis == 0 ? step : 0), nz = z + (axis == 2 ? step : 0);
    const int neighbour = At(nx, nz);
    if (neighbour < 0)
        return false;
    // Brings the neighbour's boxes into this cell's space. Its box from 0 to 1 in x becomes 1 to 2
    // and covers a face at x = 1, but not one at 0.8, where a gap stays visible.
    Vector3 offset{0.0f};
    offset[axis] = static_cast<float>(step);
    for (const Box& other : styles_[neighbour]) {
        if (Covers(Shifted(other, offset), box, axis, positive))
            return true;
    }
    return false;
}

std::shared_ptr<const ColoredMesh> BlockGrid::Build(ChunkKey key) const {
    auto mesh = std::make_shared<ColoredMesh>();
    MeshWriter writer(*mesh);
    for (int row = 0; row < kChunkCells; ++row) {
        for (int column = 0; column < kChunkCells; ++column) {
            // The inverse of KeyOf and IndexOf: chunk -1 holds the cells from -16 to -1.
            const int x = key.first * kChunkCells + column, z = key.second * kChunkCells + row;
            const int style = chunks_.at(key).cells[IndexOf(x, z)];
            if (style < 0)
                continue;
            const Vector3 corner{static_cast<float>(x), 0.0f, static_cast<float>(z)};
            for (const Box& box : styles_[style]) {
                for (int axis = 0; axis < 3; ++axis) {
                    for (bool positive : {false, true}) {
                        // Hidden takes the box in cell space, the writer in object space, so that
                        // faces of different cells can line up and merge.
                        if (!Hidden(box, axis, positive, x, z, style))
                            writer.Face(Shifted(box, corner), axis, positive);
                    }
                }
            }
        }
    }
    // Until this call the faces are only collected and the mesh is empty.
    writer.Finish();
    return mesh;
}

}  // namespace engine
