/*
 * Cross-checks the UI layouts against the localization dictionaries, so that a key without a
 * translation fails here and not on screen. It gathers the dotted texts of two layouts into one
 * set, then loads the dictionary of each of four languages and looks up the whole set in it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/json_text.h"
#include "framework/event/event_pool.h"
#include "framework/resource/resource_manager.h"
#include "game/services/xml_localization_helper.h"

namespace {

namespace fs = std::filesystem;

// The root is fixed at compile time, so the files are found whatever the working directory is.
const fs::path kAssets = fs::path(BLASTGRID_SOURCE_DIR) / "assets" / "ProjectRes";

// A file that cannot be opened yields an empty string, not an error.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every authored text of a layout that a form translates: those holding a dot.
void CollectKeys(const nlohmann::json& node, std::set<std::string>& keys) {
    // The defaults let a node leave out its components or children, which ends the recursion at a
    // leaf.
    for (const nlohmann::json& component : node.value("components", nlohmann::json::array())) {
        const std::string type = component.value("type", "");
        if (type != "Text" && type != "RichText") {
            continue;
        }
        const std::string text =
            component.value("fields", nlohmann::json::object()).value("text", "");
        if (text.find('.') != std::string::npos) {
            keys.insert(text);
        }
    }
    for (const nlohmann::json& child : node.value("children", nlohmann::json::array())) {
        CollectKeys(child, keys);
    }
}

TEST(LayoutKeysTest, EveryKeyOfTheFormsAndMessagesIsInEveryDictionary) {
    // This key is seeded by hand and checked whatever the layouts hold. The size check below
    // therefore asks for more than one: a single key would mean that the layouts added nothing.
    std::set<std::string> keys{"UIMsgBox.Disconnect"};
    for (const char* form : {"UIMsgBox", "UISetNamePanel"}) {
        const auto layout =
            engine::ParseJson(ReadFile(kAssets / "UI" / (std::string(form) + ".morv")));
        CollectKeys(layout, keys);
    }
    ASSERT_GT(keys.size(), 1u);
    for (const framework::Language language :
         {framework::Language::ChineseSimplified, framework::Language::ChineseTraditional,
          framework::Language::English, framework::Language::Korean}) {
        const std::string name(framework::LanguageName(language));
        // A new manager for each language keeps a key loaded from one dictionary from hiding its
        // absence in the next.
        framework::ResourceManager resources(".");
        framework::EventPool events;
        framework::LocalizationManager localization(resources, events);
        localization.SetLanguage(language);
        ASSERT_TRUE(XmlLocalizationHelper::ParseDictionary(
            localization, ReadFile(kAssets / "Localization" / (name + ".xml")), {}))
            << name;
        for (const std::string& key : keys) {
            // Both checks are needed: GetString answers a missing key with a non-empty "<NoKey>"
            // text, and a key that is present may still have an empty value.
            EXPECT_TRUE(localization.HasRawString(key)) << name << ": " << key;
            EXPECT_FALSE(localization.GetString(key).empty()) << name << ": " << key;
        }
    }
}

}  // namespace
