/*
 * Checks the path that AssetUtility builds for each kind of asset: a fixed folder, the given name
 * and an extension. Fonts also depend on the current language, which is read through GameEntry, so
 * both tests start the services on a GameHost and set a language first.
 */
#include "game/services/asset_utility.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/game/services/game_host.h"

namespace {

struct PathCase {
    const char* name;
    // A callable and not a finished string, so the path is built inside the loop.
    std::function<std::string()> make;
    const char* expected;
};

TEST(AssetUtilityTest, FormatsEveryPath) {
    GameHost host;
    host.StartServices();
    // Must be set before the font case runs, as its expected path contains the folder "English";
    // the other paths name no language.
    GameEntry::Localization().SetLanguage(framework::Language::English);
    const PathCase cases[] = {
        {"config", [] { return AssetUtility::GetConfigAsset("MapCfg"); },
         "Assets/ProjectRes/Config/MapCfg.bytes"},
        {"dictionary", [] { return AssetUtility::GetLocalizationAsset("ChineseSimplified"); },
         "Assets/ProjectRes/Localization/ChineseSimplified.xml"},
        {"font", [] { return AssetUtility::GetFontAsset("SourceHanSansCN-Normal"); },
         "Assets/ProjectRes/Font/English/SourceHanSansCN-Normal.ttf"},
        {"scene", [] { return AssetUtility::GetSceneAsset("Game"); }, "Assets/Scenes/Game.vexal"},
        {"entity", [] { return AssetUtility::GetEntityAsset("Role"); },
         "Assets/ProjectRes/Entity/Role.morv"},
        {"role model", [] { return AssetUtility::GetRoleModel("Role01"); },
         "Assets/ProjectRes/RoleModel/Role01.morv"},
        {"effect", [] { return AssetUtility::GetEffectAsset("Teleport"); },
         "Assets/ProjectRes/Effect/Teleport.morv"},
        {"form", [] { return AssetUtility::GetUIFormAsset("UIMsgBox"); },
         "Assets/ProjectRes/UI/UIMsgBox.morv"},
        {"sound", [] { return AssetUtility::GetSoundAsset("bgm", "mp3"); },
         "Assets/ProjectRes/Sounds/bgm.mp3"},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(c.make(), c.expected) << c.name;
    }
}

// The same font name as in the table above now gives a path under "Korean": only the folder
// changes, not the file name.
TEST(AssetUtilityTest, FontFolderFollowsTheCurrentLanguage) {
    GameHost host;
    host.StartServices();
    GameEntry::Localization().SetLanguage(framework::Language::Korean);
    EXPECT_EQ(AssetUtility::GetFontAsset("SourceHanSansCN-Normal"),
              "Assets/ProjectRes/Font/Korean/SourceHanSansCN-Normal.ttf");
}

}  // namespace
