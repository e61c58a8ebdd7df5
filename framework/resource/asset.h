#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/render/texture.h"

namespace framework {

enum class AssetType { Text, Bytes, Template, Font, Sound, Texture };

const char* ToString(AssetType type);

// A loaded asset. Text, bytes and sounds carry the file's bytes; a template carries its
// parsed tree; a texture its decoded pixels (not the file's bytes); a font names the face to
// open (fonts are opened by the text renderer).
struct Asset {
    AssetType type = AssetType::Bytes;
    std::string name;            // the asset path it was asked for, "Assets/..."
    std::filesystem::path file;  // where it was read from
    std::string data;
    std::shared_ptr<const nlohmann::json> tree;  // templates only
    std::shared_ptr<const engine::Texture> texture;
    int faceIndex = 0;
};

}  // namespace framework
