/*
 * Copies small bitmaps into one GL texture and remembers where each went. Find answers from the
 * entry map, or has Place reserve a spot with the packer and upload the framed pixels there. When
 * the page is full, Repack drops dead entries, empties the packer and uploads the living again.
 * That moves them, so a region is good only while Generation stays the same.
 */
#include "engine/render/gl/ui_atlas.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

namespace {

// The image with a one-pixel frame that repeats its edge pixels.
std::vector<std::uint8_t> Framed(const Bitmap& image) {
    const int w = image.width + 2, h = image.height + 2;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        // Frame pixels read the nearest edge pixel: for an image 2 wide, x from 0 to 3 reads
        // columns 0, 0, 1, 1. The image needs at least one pixel each way.
        const int sy = std::clamp(y - 1, 0, image.height - 1);
        for (int x = 0; x < w; ++x) {
            const int sx = std::clamp(x - 1, 0, image.width - 1);
            const std::size_t from = (static_cast<std::size_t>(sy) * image.width + sx) * 4;
            const std::size_t to = (static_cast<std::size_t>(y) * w + x) * 4;
            std::copy_n(&image.rgba[from], 4, &out[to]);
        }
    }
    return out;
}

}  // namespace

UiAtlas::UiAtlas() {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kPageSize, kPageSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    PlaceWhite();
}

UiAtlas::~UiAtlas() {
    glDeleteTextures(1, &texture_);
}

void UiAtlas::PlaceWhite() {
    Bitmap white;
    white.width = white.height = 1;
    white.rgba = {255, 255, 255, 255};
    const Region r = *Place(white);  // the first place in an empty page
    // The region runs from 1/1024 to 2/1024, so its middle, 1.5/1024, is the texel's centre, where
    // linear filtering returns pure white.
    white_ = (r.uvMin + r.uvMax) * 0.5f;
}

std::optional<UiAtlas::Region> UiAtlas::Place(const Bitmap& image) {
    const auto spot = packer_.Place(image.width, image.height);
    if (!spot)
        return std::nullopt;
    const std::vector<std::uint8_t> framed = Framed(image);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The spot is the interior's corner: the upload starts one pixel before it to include the
    // frame, which the returned region leaves out.
    glTexSubImage2D(GL_TEXTURE_2D, 0, spot->x - 1, spot->y - 1, image.width + 2, image.height + 2,
                    GL_RGBA, GL_UNSIGNED_BYTE, framed.data());
    const float page = static_cast<float>(kPageSize);
    const Vector2 min{static_cast<float>(spot->x) / page, static_cast<float>(spot->y) / page};
    return Region{min, min + Vector2{static_cast<float>(image.width) / page,
                                     static_cast<float>(image.height) / page}};
}

std::optional<UiAtlas::Region> UiAtlas::Find(const std::shared_ptr<const Bitmap>& image) {
    if (!image || image->Empty() || image->width > kMaxSide || image->height > kMaxSide)
        return std::nullopt;
    if (auto it = entries_.find(image.get()); it != entries_.end()) {
        if (it->second.image.lock() == image)
            return it->second.region;
        entries_.erase(it);  // an address reused by a newer image
        // The old bitmap's rectangle still takes packer space though its entry is gone; without
        // the flag Repack could refuse to win it back.
        reclaimable_ = true;
    }
    auto region = Place(*image);
    if (!region && Repack())
        region = Place(*image);
    if (region)
        entries_[image.get()] = {image, *region};
    return region;
}

void UiAtlas::ReleaseDead() {
    // Or-ed, not assigned: space noted as reclaimable earlier stays so until a repack, even when
    // this pass finds nothing dead.
    reclaimable_ |=
        std::erase_if(entries_, [](const auto& e) { return e.second.image.expired(); }) > 0;
}

bool UiAtlas::Repack() {
    ReleaseDead();
    if (!reclaimable_)
        return false;
    reclaimable_ = false;
    ++generation_;
    std::vector<std::shared_ptr<const Bitmap>> live;
    live.reserve(entries_.size());
    // Strong references keep the bitmaps alive while the entries, which hold weak ones, are
    // rebuilt.
    for (const auto& [key, e] : entries_)
        live.push_back(e.image.lock());
    // Tallest first packs shelves densely.
    std::sort(live.begin(), live.end(),
              [](const auto& a, const auto& b) { return a->height > b->height; });
    entries_.clear();
    packer_.Clear();
    PlaceWhite();
    for (const auto& image : live) {
        // One that no longer fits is left out; a later Find tries it again.
        if (auto region = Place(*image))
            entries_[image.get()] = {image, *region};
    }
    return true;
}

}  // namespace engine
