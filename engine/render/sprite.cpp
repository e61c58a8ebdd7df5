/*
 * Checks a region once at creation, then converts it from pixels above the bottom-left to texture
 * coordinates below the top-left.
 */
#include "engine/render/sprite.h"

namespace engine {

std::shared_ptr<const Sprite> Sprite::Create(std::shared_ptr<const Texture> texture,
                                             const Region& rect, Vector2 pivot) {
    // The negated comparisons refuse a NaN size too; a region may touch the texture's edges.
    if (!texture || !(rect.width > 0.0f) || !(rect.height > 0.0f) || rect.x < 0.0f ||
        rect.y < 0.0f || rect.x + rect.width > static_cast<float>(texture->Width()) ||
        rect.y + rect.height > static_cast<float>(texture->Height()))
        return nullptr;
    return std::shared_ptr<const Sprite>(new Sprite(std::move(texture), rect, pivot));
}

Vector2 Sprite::UvMin() const {
    const float w = static_cast<float>(texture_->Width());
    const float h = static_cast<float>(texture_->Height());
    // In a texture 100 high, a region at y 20 and 30 high has its top at 50, so v is 0.5 here and
    // 0.8 in UvMax.
    return {rect_.x / w, 1.0f - (rect_.y + rect_.height) / h};
}

Vector2 Sprite::UvMax() const {
    const float w = static_cast<float>(texture_->Width());
    const float h = static_cast<float>(texture_->Height());
    return {(rect_.x + rect_.width) / w, 1.0f - rect_.y / h};
}

}  // namespace engine
