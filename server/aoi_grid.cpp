#include "server/aoi_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
int CellCount(float extent, float aoiDist) {
    return std::max(1, static_cast<int>(std::ceil(extent / aoiDist)));
}
}  // namespace

AOIGrid::AOIGrid(float width, float height, float aoiDist)
    : aoiDist_(aoiDist),
      gridWidthNum_(CellCount(width, aoiDist)),
      gridHeightNum_(CellCount(height, aoiDist)),
      cells_(static_cast<std::size_t>(gridWidthNum_) * gridHeightNum_) {}

int AOIGrid::CellIndex(float x, float z) const {
    const auto axis = [this](float v, int count) {
        const float cell = std::floor(v / aoiDist_);
        if (!(cell >= 0)) {
            return 0;
        }
        return std::min(count - 1, static_cast<int>(std::min(cell, 1e6f)));
    };
    return axis(z, gridHeightNum_) * gridWidthNum_ + axis(x, gridWidthNum_);
}

bool AOIGrid::Sees(int a, int b) const {
    return std::abs(a % gridWidthNum_ - b % gridWidthNum_) <= 1 &&
           std::abs(a / gridWidthNum_ - b / gridWidthNum_) <= 1;
}

void AOIGrid::Add(std::uint64_t id, int cell) {
    cells_[cell].push_back(id);
}

void AOIGrid::Remove(std::uint64_t id, int cell) {
    std::vector<std::uint64_t>& members = cells_[cell];
    const auto it = std::find(members.begin(), members.end(), id);
    if (it != members.end()) {
        *it = members.back();
        members.pop_back();
    }
}
