#pragma once

#include <any>
#include <memory>
#include <string>

#include "framework/resource/load_asset_callbacks.h"

// Asset-load callbacks that several callers share. A callback that cannot do its work (an
// asset that is no texture, user data of another type, an image already destroyed) writes
// one error line in the failure callback's form and changes nothing.
class DefaultCallback {
public:
    // The asset is a texture; a sprite over all of it, pivot at its centre, becomes the
    // override sprite of the image in the user data (an engine::Ref<engine::Image>).
    static void OnLoadAndSetSprite(const std::string& assetName,
                                   std::shared_ptr<const framework::Asset> asset,
                                   float durationSeconds, const std::any& userData);
    // The asset is a texture; it becomes the "_MainTex" of the material in the user data
    // (a std::shared_ptr<engine::Material>).
    static void OnLoadAndSetMainTex(const std::string& assetName,
                                    std::shared_ptr<const framework::Asset> asset,
                                    float durationSeconds, const std::any& userData);
    // One error line: the asset name, " : ", the error message.
    static void OnLoadAssetFailureCallback(const std::string& assetName,
                                           framework::LoadResourceStatus status,
                                           const std::string& errorMessage,
                                           const std::any& userData);
};
