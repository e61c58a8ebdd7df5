#include "game/ui/default_callback.h"

#include <spdlog/spdlog.h>

void DefaultCallback::OnLoadAssetFailureCallback(const std::string& assetName,
                                                 framework::LoadResourceStatus,
                                                 const std::string& errorMessage, const std::any&) {
    spdlog::error("{} : {}", assetName, errorMessage);
}
