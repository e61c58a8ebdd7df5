#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/resource/asset.h"
#include "framework/resource/load_asset_callbacks.h"

namespace framework {

// Loads assets by path ("Assets/X" is <asset root>/X). Every load reports on a later frame:
// requests queue up and the next Update reads them, highest priority first, then in request
// order; what a callback requests waits for the Update after.
class ResourceManager {
public:
    static constexpr int kDefaultPriority = 0;
    // Larger files are refused rather than read whole into memory.
    static constexpr std::uintmax_t kMaxAssetBytes = 64u * 1024u * 1024u;
    static constexpr std::string_view kAssetPrefix = "Assets/";

    explicit ResourceManager(std::filesystem::path assetRoot);
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    const std::filesystem::path& AssetRoot() const { return assetRoot_; }

    // The file behind an asset path; nothing (and the reason) when the path is not
    // "Assets/..." or would leave the asset root.
    std::optional<std::filesystem::path> ResolvePath(std::string_view assetName,
                                                     std::string& error) const;

    // Makes the asset store ready; onReady runs at a later Update once the asset root is
    // a readable folder. A missing root is logged and never becomes ready.
    void InitResources(std::function<void()> onReady);
    bool Ready() const { return ready_; }

    void LoadAsset(const std::string& assetName, AssetType type, int priority,
                   LoadAssetCallbacks callbacks, std::any userData = {});
    void LoadAsset(const std::string& assetName, AssetType type, LoadAssetCallbacks callbacks,
                   std::any userData = {}) {
        LoadAsset(assetName, type, kDefaultPriority, std::move(callbacks), std::move(userData));
    }

    std::size_t LoadingAssetCount() const { return pending_.size(); }

    void Update();
    // Drops the loads not yet delivered; their callbacks never run.
    void Shutdown();

private:
    struct Request {
        std::string name;
        AssetType type;
        int priority;
        std::uint64_t order;
        LoadAssetCallbacks callbacks;
        std::any userData;
    };
    struct Outcome {
        std::shared_ptr<Asset> asset;
        LoadResourceStatus status = LoadResourceStatus::Success;
        std::string error;
    };

    Outcome Read(const Request& request) const;
    void Deliver(Request& request);

    std::filesystem::path assetRoot_;
    std::vector<Request> pending_;
    std::uint64_t nextOrder_ = 0;
    std::function<void()> onReady_;
    bool initRequested_ = false;
    bool ready_ = false;
};

}  // namespace framework
