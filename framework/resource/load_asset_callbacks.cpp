/*
 * Adapts one handler to the separate success and failure callbacks, dropping the name, duration,
 * status and user data.
 */
#include "framework/resource/load_asset_callbacks.h"

namespace framework {

LoadAssetCallbacks LoadAssetCallbacks::Either(Outcome done) {
    LoadAssetCallbacks callbacks;
    callbacks.success = [done](const std::string&, std::shared_ptr<const Asset> asset, float,
                               const std::any&) { done(std::move(asset), std::string()); };
    callbacks.failure = [done](const std::string&, LoadResourceStatus, const std::string& error,
                               const std::any&) {
        // An empty error gets a stock text, so a non-empty error reliably marks failure.
        done(nullptr, error.empty() ? "load failed" : error);
    };
    return callbacks;
}

}  // namespace framework
