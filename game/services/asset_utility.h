#pragma once

#include <string>

// The one place where asset names become asset paths.
class AssetUtility {
public:
    static std::string GetConfigAsset(const std::string& assetName);
    static std::string GetLocalizationAsset(const std::string& assetName);
    // The language folder is the current language's enumerator name.
    static std::string GetFontAsset(const std::string& fontName);
    static std::string GetSceneAsset(const std::string& assetName);
    static std::string GetEntityAsset(const std::string& assetName);
    static std::string GetRoleModel(const std::string& assetName);
    static std::string GetEffectAsset(const std::string& assetName);
    static std::string GetUIFormAsset(const std::string& assetName);
    static std::string GetSoundAsset(const std::string& assetName, const std::string& suffix);
};
