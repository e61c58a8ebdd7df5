#pragma once

#include <optional>
#include <vector>

namespace engine {

// Places rectangles on horizontal shelves of a square page, each with a one-pixel border of
// its own, and never two on the same pixel. Space is only reclaimed all at once by Clear.
class ShelfPacker {
public:
    struct Spot {
        int x = 0, y = 0;  // top-left of the interior; the border is one pixel around it
    };

    explicit ShelfPacker(int size) : size_(size) {}

    int Size() const { return size_; }
    // Null when a w x h rectangle and its border no longer fit.
    std::optional<Spot> Place(int w, int h);
    void Clear() { shelves_.clear(); }

private:
    struct Shelf {
        int y = 0, height = 0, used = 0;
    };
    int size_;
    std::vector<Shelf> shelves_;
};

}  // namespace engine
