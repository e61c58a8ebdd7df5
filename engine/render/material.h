#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/texture.h"

namespace engine {

// Named textures for a mesh renderer. The renderer samples "_MainTex" and multiplies it by
// the renderer's colour; other names are kept for whoever reads them.
class Material {
public:
    static constexpr std::string_view kMainTex = "_MainTex";

    // A null texture empties the slot.
    void SetTexture(std::string_view name, std::shared_ptr<const Texture> texture);
    std::shared_ptr<const Texture> GetTexture(std::string_view name) const;

private:
    std::map<std::string, std::shared_ptr<const Texture>, std::less<>> textures_;
};

}  // namespace engine
