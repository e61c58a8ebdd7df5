#pragma once

#include <memory>

#include "engine/math/math.h"
#include "engine/render/texture.h"

namespace engine {

// A region of a texture with a pivot. The region is in texture pixels from its bottom-left
// corner, the pivot a fraction of the region (0.5, 0.5 is its centre).
class Sprite {
public:
    struct Region {
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
    };

    // Null when there is no texture or the region is empty or leaves the texture.
    static std::shared_ptr<const Sprite> Create(std::shared_ptr<const Texture> texture,
                                                const Region& rect, Vector2 pivot);

    const std::shared_ptr<const Texture>& GetTexture() const { return texture_; }
    const Region& Rect() const { return rect_; }
    Vector2 Pivot() const { return pivot_; }
    // The region in texture coordinates from the top-left (as the UI samples bitmaps):
    // UvMin is the region's top-left corner, UvMax its bottom-right.
    Vector2 UvMin() const;
    Vector2 UvMax() const;

private:
    Sprite(std::shared_ptr<const Texture> texture, const Region& rect, Vector2 pivot)
        : texture_(std::move(texture)), rect_(rect), pivot_(pivot) {}

    std::shared_ptr<const Texture> texture_;
    Region rect_;
    Vector2 pivot_;
};

}  // namespace engine
