#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/colored_mesh.h"
#include "engine/scene/component.h"

namespace engine {

// Blocks standing on the ground of a grid of unit cells, drawn as one merged mesh per chunk of
// cells with only the faces that can be seen: a face against the ground, inside a box of its own
// cell or against a box of the neighbouring cell across it is left out. Cell (x, z) covers
// [x, x + 1) x [z, z + 1) of the object's space, the ground is y = 0 and solid below. A chunk's
// mesh is rebuilt when it is next asked for after one of its cells (or a neighbour) changed.
class BlockGrid final : public Cloneable<BlockGrid> {
public:
    // An axis-aligned box in its cell's space (x and z within [0, 1], y up from the ground).
    struct Box {
        Vector3 min;
        Vector3 max;
        Color color;
        bool operator==(const Box&) const = default;
    };
    using Style = std::vector<Box>;
    static constexpr int kChunkCells = 16;

    void OnEnable() override;
    void OnDisable() override;

    // The id of the style equal to `style`, added when it is new.
    int StyleId(const Style& style);
    // Stands a block of an id from StyleId on the cell; other ids are refused (false).
    bool Set(int x, int z, int style);
    void Clear(int x, int z);
    // The style standing on the cell, or -1.
    int At(int x, int z) const;
    // One mesh per chunk holding a block, in the object's space.
    const std::vector<std::shared_ptr<const ColoredMesh>>& Meshes();

private:
    struct Chunk {
        std::vector<int> cells = std::vector<int>(kChunkCells * kChunkCells, -1);
        int standing = 0;
        bool dirty = true;
        std::shared_ptr<const ColoredMesh> mesh;
    };
    using ChunkKey = std::pair<int, int>;
    static constexpr int kChunkShift = 4;
    static_assert(kChunkCells == 1 << kChunkShift);
    static ChunkKey KeyOf(int x, int z) { return {x >> kChunkShift, z >> kChunkShift}; }
    static int IndexOf(int x, int z) {
        return (z & (kChunkCells - 1)) * kChunkCells + (x & (kChunkCells - 1));
    }
    // Whether the face of `box` (standing on the cell) along `axis`, on its `positive` side,
    // can never be seen.
    bool Hidden(const Box& box, int axis, bool positive, int x, int z, int style) const;
    void MarkDirty(int x, int z);
    std::shared_ptr<const ColoredMesh> Build(ChunkKey key) const;

    std::vector<Style> styles_;
    std::map<ChunkKey, Chunk> chunks_;
    std::vector<std::shared_ptr<const ColoredMesh>> meshes_;
    bool changed_ = false;
};

}  // namespace engine
