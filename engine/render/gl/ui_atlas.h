#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>

#include "engine/math/math.h"
#include "engine/render/bitmap.h"
#include "engine/render/gl/shelf_packer.h"

namespace engine {

// One texture page shared by the small UI bitmaps (rasterised texts above all), so that a
// screen of labels is one draw instead of one per label. Each bitmap is copied once, with its
// edge pixels repeated around it: filtering at its edges then matches a texture of its own
// clamped to the edge. Needs the GL context current.
class UiAtlas {
public:
    struct Region {
        Vector2 uvMin{0.0f}, uvMax{0.0f};
    };
    static constexpr int kPageSize = 1024;
    // Larger bitmaps keep a texture of their own.
    static constexpr int kMaxSide = 256;

    UiAtlas();
    ~UiAtlas();
    UiAtlas(const UiAtlas&) = delete;
    UiAtlas& operator=(const UiAtlas&) = delete;

    unsigned Texture() const { return texture_; }
    // Where the bitmap is in the page, copied there on first use. Null when it is empty, too
    // large, or the page is full of bitmaps still held.
    std::optional<Region> Find(const std::shared_ptr<const Bitmap>& image);
    // A white texel, for untextured triangles.
    Vector2 White() const { return white_; }
    // Forgets bitmaps nobody holds; their space is won back when the page next fills up.
    void ReleaseDead();
    bool Holds(const Bitmap* image) const { return entries_.contains(image); }
    // Grows whenever the page is laid out afresh: regions found before are void then.
    int Generation() const { return generation_; }
    std::size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        std::weak_ptr<const Bitmap> image;
        Region region;
    };
    std::optional<Region> Place(const Bitmap& image);
    void PlaceWhite();
    // Starts the page afresh with the bitmaps still held; false when it won nothing back.
    bool Repack();

    ShelfPacker packer_{kPageSize};
    std::unordered_map<const Bitmap*, Entry> entries_;
    Vector2 white_{0.0f};
    unsigned texture_ = 0;
    int generation_ = 0;
    bool reclaimable_ = false;  // forgotten bitmaps still take space in the page
};

}  // namespace engine
