/*
 * Applies a loaded texture to the image or material that the caller passed along as user data.
 * Each success callback first checks its target, then gets the texture through TextureOf, and
 * assigns only when both are usable. Every early return has written its error line by then, so a
 * failed load leaves the target as it was.
 */
#include "game/ui/default_callback.h"

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"

namespace {

void LogError(const std::string& assetName, const std::string& message) {
    spdlog::error("{} : {}", assetName, message);
}

// The texture of a loaded asset, or null after logging why there is none.
std::shared_ptr<const engine::Texture> TextureOf(
    const std::string& assetName, const std::shared_ptr<const framework::Asset>& asset) {
    // The null test must come first, as the other two read through the pointer.
    if (!asset || asset->type != framework::AssetType::Texture || !asset->texture) {
        LogError(assetName, "the loaded asset is not a texture");
        return nullptr;
    }
    return asset->texture;
}

}  // namespace

void DefaultCallback::OnLoadAndSetSprite(const std::string& assetName,
                                         std::shared_ptr<const framework::Asset> asset, float,
                                         const std::any& userData) {
    // The pointer form of any_cast gives null for another type instead of throwing.
    const auto* image = std::any_cast<engine::Ref<engine::Image>>(&userData);
    if (!image) {
        LogError(assetName, "the user data is not an image");
        return;
    }
    // The type was right but the reference is empty: the image can go away while its load is still
    // running.
    if (!*image) {
        LogError(assetName, "the image was destroyed before its sprite loaded");
        return;
    }
    auto texture = TextureOf(assetName, asset);
    if (!texture)
        return;
    // The size is read before the next statement moves the texture away. A 256 x 128 texture gives
    // the region (0, 0, 256, 128).
    const engine::Sprite::Region whole{0.0f, 0.0f, static_cast<float>(texture->Width()),
                                       static_cast<float>(texture->Height())};
    auto sprite = engine::Sprite::Create(std::move(texture), whole, {0.5f, 0.5f});
    if (!sprite) {
        LogError(assetName, "the texture has no pixels");
        return;
    }
    (*image)->overrideSprite = std::move(sprite);
}

void DefaultCallback::OnLoadAndSetMainTex(const std::string& assetName,
                                          std::shared_ptr<const framework::Asset> asset, float,
                                          const std::any& userData) {
    const auto* material = std::any_cast<std::shared_ptr<engine::Material>>(&userData);
    // Covers user data of another type as well as a null material pointer. The shared pointer
    // keeps the material alive during the load, so there is no destroyed case here.
    if (!material || !*material) {
        LogError(assetName, "the user data is not a material");
        return;
    }
    auto texture = TextureOf(assetName, asset);
    if (!texture)
        return;
    (*material)->SetTexture(engine::Material::kMainTex, std::move(texture));
}

void DefaultCallback::OnLoadAssetFailureCallback(const std::string& assetName,
                                                 framework::LoadResourceStatus,
                                                 const std::string& errorMessage, const std::any&) {
    LogError(assetName, errorMessage);
}
