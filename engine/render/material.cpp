/*
 * Keeps textures by name: setting one replaces what the slot held, and looking up an absent name
 * gives null.
 */
#include "engine/render/material.h"

namespace engine {

void Material::SetTexture(std::string_view name, std::shared_ptr<const Texture> texture) {
    if (!texture) {
        // Emptying a slot that was never filled is harmless.
        if (auto it = textures_.find(name); it != textures_.end())
            textures_.erase(it);
        return;
    }
    textures_.insert_or_assign(std::string(name), std::move(texture));
}

std::shared_ptr<const Texture> Material::GetTexture(std::string_view name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

}  // namespace engine
