#pragma once

#include <any>
#include <string>

#include "framework/resource/load_asset_callbacks.h"

// Asset-load callbacks that several callers share.
class DefaultCallback {
public:
    // One error line: the asset name, " : ", the error message.
    static void OnLoadAssetFailureCallback(const std::string& assetName,
                                           framework::LoadResourceStatus status,
                                           const std::string& errorMessage,
                                           const std::any& userData);
};
