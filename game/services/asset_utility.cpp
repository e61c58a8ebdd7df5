/*
 * Turns a bare asset name into a full asset path by filling one fixed pattern for each kind of
 * asset, folder and extension included. The functions keep no state and check nothing: the name
 * goes in as given, so an empty one still yields a path.
 */
#include "game/services/asset_utility.h"

#include <fmt/format.h>

#include "framework/localization/language.h"
#include "game/services/game_entry.h"

std::string AssetUtility::GetConfigAsset(const std::string& assetName) {
    return fmt::format("Assets/ProjectRes/Config/{0}.bytes", assetName);
}

std::string AssetUtility::GetLocalizationAsset(const std::string& assetName) {
    return fmt::format("Assets/ProjectRes/Localization/{0}.xml", assetName);
}

// Reads the current language through GameEntry, so GameEntry::Setup must have run. A path built
// earlier does not follow a later change of language.
std::string AssetUtility::GetFontAsset(const std::string& fontName) {
    return fmt::format("Assets/ProjectRes/Font/{0}/{1}.ttf",
                       framework::LanguageName(GameEntry::Localization().CurrentLanguage()),
                       fontName);
}

std::string AssetUtility::GetSceneAsset(const std::string& assetName) {
    return fmt::format("Assets/Scenes/{0}.vexal", assetName);
}

std::string AssetUtility::GetEntityAsset(const std::string& assetName) {
    return fmt::format("Assets/ProjectRes/Entity/{0}.morv", assetName);
}

std::string AssetUtility::GetRoleModel(const std::string& assetName) {
    return fmt::format("Assets/ProjectRes/RoleModel/{0}.morv", assetName);
}

std::string AssetUtility::GetEffectAsset(const std::string& assetName) {
    return fmt::format("Assets/ProjectRes/Effect/{0}.morv", assetName);
}

std::string AssetUtility::GetUIFormAsset(const std::string& assetName) {
    return fmt::format("Assets/ProjectRes/UI/{0}.morv", assetName);
}

// The suffix comes without its dot: "bgm" and "mp3" give Assets/ProjectRes/Sounds/bgm.mp3.
std::string AssetUtility::GetSoundAsset(const std::string& assetName, const std::string& suffix) {
    return fmt::format("Assets/ProjectRes/Sounds/{0}.{1}", assetName, suffix);
}
