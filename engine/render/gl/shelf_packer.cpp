#include "engine/render/gl/shelf_packer.h"

namespace engine {

std::optional<ShelfPacker::Spot> ShelfPacker::Place(int w, int h) {
    const int bw = w + 2, bh = h + 2;
    if (w <= 0 || h <= 0 || bw > size_ || bh > size_)
        return std::nullopt;
    // The lowest shelf it fits on wastes the least height; shelves only a little taller than
    // the rectangle keep the page dense.
    Shelf* best = nullptr;
    for (Shelf& s : shelves_) {
        if (s.height >= bh && s.used + bw <= size_ && (!best || s.height < best->height))
            best = &s;
    }
    if (!best) {
        const int top = shelves_.empty() ? 0 : shelves_.back().y + shelves_.back().height;
        if (top + bh > size_)
            return std::nullopt;
        shelves_.push_back({top, bh, 0});
        best = &shelves_.back();
    }
    const Spot spot{best->used + 1, best->y + 1};
    best->used += bw;
    return spot;
}

}  // namespace engine
