/*
 * Turns queued asset requests into loaded assets or errors, reading files synchronously on the
 * thread that calls Update. LoadAsset only appends to pending_; Update takes the whole list, sorts
 * it and passes each request to Deliver, which times Read and calls the matching callback. Read
 * finds the file through ResolvePath and then treats it by asset type. Readiness takes its own
 * path: InitResources leaves a flag and a callback, which the next Update consumes before it turns
 * to the loads.
 */
#include "framework/resource/resource_manager.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "framework/resource/font_resolver.h"

namespace framework {

const char* ToString(AssetType type) {
    switch (type) {
        case AssetType::Text:
            return "text";
        case AssetType::Bytes:
            return "bytes";
        case AssetType::Template:
            return "template";
        case AssetType::Font:
            return "font";
        case AssetType::Sound:
            return "sound";
        case AssetType::Texture:
            return "texture";
    }
    // Reached only by a value that is none of the enumerators, such as a cast integer.
    return "unknown";
}

const char* ToString(LoadResourceStatus status) {
    switch (status) {
        case LoadResourceStatus::Success:
            return "Success";
        case LoadResourceStatus::NotExist:
            return "NotExist";
        case LoadResourceStatus::NotReady:
            return "NotReady";
        case LoadResourceStatus::TypeError:
            return "TypeError";
        case LoadResourceStatus::AssetError:
            return "AssetError";
    }
    return "Unknown";
}

ResourceManager::ResourceManager(std::filesystem::path assetRoot)
    : assetRoot_(std::move(assetRoot)) {}

// Works on the text of the path alone and does not check that the file exists. With the root
// "data", "Assets/ui/main.json" becomes "data/ui/main.json".
std::optional<std::filesystem::path> ResourceManager::ResolvePath(std::string_view assetName,
                                                                  std::string& error) const {
    if (!assetName.starts_with(kAssetPrefix)) {
        error = "asset path '" + std::string(assetName) + "' does not start with 'Assets/'";
        return std::nullopt;
    }
    const std::filesystem::path relative(assetName.substr(kAssetPrefix.size()));
    // "Assets/" alone leaves an empty path. "Assets//x" leaves the absolute "/x", and joining an
    // absolute path with operator/ would replace the asset root instead of extending it.
    if (relative.empty() || relative.is_absolute() || relative.has_root_name()) {
        error = "asset path '" + std::string(assetName) + "' names no file under the asset root";
        return std::nullopt;
    }
    for (const auto& part : relative) {
        // Compares whole components, so a file called "a..b" passes, while "ui/../x" is refused
        // even though it would end up inside the root.
        if (part == "..") {
            error = "asset path '" + std::string(assetName) + "' leaves the asset root";
            return std::nullopt;
        }
    }
    return assetRoot_ / relative;
}

void ResourceManager::InitResources(std::function<void()> onReady) {
    // A second call before the next Update replaces the first callback, which then never runs.
    onReady_ = std::move(onReady);
    initRequested_ = true;
}

void ResourceManager::LoadAsset(const std::string& assetName, AssetType type, int priority,
                                LoadAssetCallbacks callbacks, std::any userData) {
    pending_.push_back(Request{assetName, type, priority, nextOrder_++, std::move(callbacks),
                               std::move(userData)});
}

void ResourceManager::Update() {
    if (initRequested_) {
        // Cleared before onReady runs, so a new InitResources call made from inside it is kept for
        // the next Update.
        initRequested_ = false;
        std::error_code ec;
        // The error_code overload does not throw; a failed lookup counts as no folder.
        if (std::filesystem::is_directory(assetRoot_, ec)) {
            ready_ = true;
            // Moved into a local, so a callback that sets onReady_ again does not overwrite the
            // function being run. An empty callback is allowed and skipped.
            if (auto onReady = std::move(onReady_)) {
                onReady();
            }
        } else {
            spdlog::error("asset root '{}' is not a folder; the asset store is not ready",
                          assetRoot_.string());
        }
    }
    if (pending_.empty()) {
        return;
    }
    std::vector<Request> batch;
    // Callbacks may call LoadAsset, which appends to pending_; working on a separate batch keeps
    // that from invalidating the loop. LoadingAssetCount therefore no longer includes this batch
    // while it is being delivered.
    batch.swap(pending_);
    // Stability keeps request order among equals: A, B and C with priorities 0, 5 and 0 are
    // delivered as B, A, C.
    std::stable_sort(batch.begin(), batch.end(),
                     [](const Request& a, const Request& b) { return a.priority > b.priority; });
    for (Request& request : batch) {
        Deliver(request);
    }
}

// An InitResources call still waiting for its Update is dropped as well.
void ResourceManager::Shutdown() {
    pending_.clear();
    onReady_ = nullptr;
    initRequested_ = false;
}

void ResourceManager::Deliver(Request& request) {
    // Measures the Read call only, not the time spent in the queue.
    const auto started = std::chrono::steady_clock::now();
    Outcome outcome = Read(request);
    const float duration =
        std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count();
    // The presence of an asset, not the status, decides between success and failure. Either
    // callback may be left empty, and that result is then dropped.
    if (outcome.asset) {
        if (request.callbacks.success) {
            request.callbacks.success(request.name, std::move(outcome.asset), duration,
                                      request.userData);
        }
    } else if (request.callbacks.failure) {
        request.callbacks.failure(request.name, outcome.status, outcome.error, request.userData);
    }
}

// Each failure returns with outcome.asset still null; the asset is moved in only once it is
// complete, which is what Deliver relies on.
ResourceManager::Outcome ResourceManager::Read(const Request& request) const {
    Outcome outcome;
    std::string error;
    const auto file = ResolvePath(request.name, error);
    if (!file) {
        // A malformed path gets the same status as a missing file; only the error text tells them
        // apart.
        outcome.status = LoadResourceStatus::NotExist;
        outcome.error = error;
        return outcome;
    }
    auto asset = std::make_shared<Asset>();
    asset->type = request.type;
    asset->name = request.name;
    asset->file = *file;

    std::error_code ec;
    // A directory is not a regular file and so counts as missing.
    const bool exists = std::filesystem::is_regular_file(*file, ec);
    if (request.type == AssetType::Font && !exists) {
        // No font is shipped: take the installed CJK face instead.
        auto face = FontResolver::Match(FontResolver::kFallbackFamily);
        if (!face) {
            outcome.status = LoadResourceStatus::NotExist;
            outcome.error = "font '" + request.name + "' has no file at '" + file->string() +
                            "' and fontconfig knows no '" + FontResolver::kFallbackFamily + "'";
            return outcome;
        }
        // Only the file and face change; the asset keeps the name it was requested under.
        asset->file = face->file;
        asset->faceIndex = face->index;
        outcome.asset = std::move(asset);
        return outcome;
    }
    if (!exists) {
        outcome.status = LoadResourceStatus::NotExist;
        outcome.error = "asset '" + request.name + "' not found at '" + file->string() + "'";
        return outcome;
    }
    // Returns before the size check and the read, so a font's data stays empty and the size limit
    // does not apply to it.
    if (request.type == AssetType::Font) {
        outcome.asset = std::move(asset);
        return outcome;
    }
    const auto size = std::filesystem::file_size(*file, ec);
    // The limit is inclusive: 64 * 1024 * 1024 is 67,108,864 bytes, and a file of exactly that
    // size is still accepted.
    if (ec || size > kMaxAssetBytes) {
        outcome.status = LoadResourceStatus::AssetError;
        outcome.error = ec ? "asset '" + request.name + "' cannot be sized: " + ec.message()
                           : "asset '" + request.name + "' is larger than " +
                                 std::to_string(kMaxAssetBytes) + " bytes";
        return outcome;
    }
    std::ifstream in(*file, std::ios::binary);
    asset->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that cannot be opened yields an empty string, so is_open is what tells it from a file
    // that really is empty.
    if (!in.is_open() || in.bad()) {
        outcome.status = LoadResourceStatus::AssetError;
        outcome.error = "asset '" + request.name + "' could not be read";
        return outcome;
    }
    if (request.type == AssetType::Template) {
        auto tree = std::make_shared<nlohmann::json>(engine::ParseJsonOrDiscarded(asset->data));
        // A discarded value marks text that did not parse. Valid JSON with an array or a plain
        // value at the top is refused too, so tree is an object whenever it is set. The source
        // text stays in data beside it.
        if (tree->is_discarded() || !tree->is_object()) {
            outcome.status = LoadResourceStatus::AssetError;
            outcome.error = "template '" + request.name + "' is not a JSON object";
            return outcome;
        }
        asset->tree = std::move(tree);
    }
    if (request.type == AssetType::Texture) {
        std::string reason;
        asset->texture = engine::Texture::Decode(
            std::span(reinterpret_cast<const std::uint8_t*>(asset->data.data()),
                      asset->data.size()),
            reason);
        if (!asset->texture) {
            outcome.status = LoadResourceStatus::AssetError;
            outcome.error = "texture '" + request.name + "': " + reason;
            return outcome;
        }
        // The texture now holds the pixels, so the encoded bytes are let go; clear alone would
        // usually keep the buffer allocated.
        asset->data.clear();
        asset->data.shrink_to_fit();
    }
    outcome.asset = std::move(asset);
    return outcome;
}

}  // namespace framework
