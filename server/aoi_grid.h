#pragma once

#include <cstdint>
#include <vector>

// The area-of-interest grid: square cells of side AOIDist over the map. An entity sees the
// entities of its own cell and of the eight cells around it.
class AOIGrid {
public:
    AOIGrid(float width, float height, float aoiDist);

    int GridWidthNum() const { return gridWidthNum_; }
    int GridHeightNum() const { return gridHeightNum_; }
    float AOIDist() const { return aoiDist_; }

    // The cell of a ground position; positions off the map count to the nearest edge cell.
    int CellIndex(float x, float z) const;
    // Whether an entity in cell a sees one in cell b (symmetric).
    bool Sees(int a, int b) const;

    void Add(std::uint64_t id, int cell);
    void Remove(std::uint64_t id, int cell);
    const std::vector<std::uint64_t>& Members(int cell) const { return cells_[cell]; }

    // Calls fn(cell) for every cell that a member of cell sees.
    template <typename Fn>
    void ForEachVisibleCell(int cell, Fn&& fn) const {
        const int cx = cell % gridWidthNum_;
        const int cy = cell / gridWidthNum_;
        for (int y = cy - 1; y <= cy + 1; ++y) {
            for (int x = cx - 1; x <= cx + 1; ++x) {
                if (x >= 0 && y >= 0 && x < gridWidthNum_ && y < gridHeightNum_) {
                    fn(y * gridWidthNum_ + x);
                }
            }
        }
    }

private:
    float aoiDist_;
    int gridWidthNum_;
    int gridHeightNum_;
    std::vector<std::vector<std::uint64_t>> cells_;
};
