#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>

#include "framework/resource/asset.h"

namespace framework {

enum class LoadResourceStatus { Success, NotExist, NotReady, TypeError, AssetError };

const char* ToString(LoadResourceStatus status);

// What an asset load reports back, on a later frame than the request: exactly one of the two.
struct LoadAssetCallbacks {
    using Success =
        std::function<void(const std::string& assetName, std::shared_ptr<const Asset> asset,
                           float durationSeconds, const std::any& userData)>;
    using Failure = std::function<void(const std::string& assetName, LoadResourceStatus status,
                                       const std::string& errorMessage, const std::any& userData)>;
    Success success;
    Failure failure;

    // One handler for both outcomes, for callers that only keep the result: the asset on
    // success, or null with a non-empty error on failure.
    using Outcome =
        std::function<void(std::shared_ptr<const Asset> asset, const std::string& error)>;
    static LoadAssetCallbacks Either(Outcome done);
};

}  // namespace framework
