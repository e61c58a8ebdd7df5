/*
 * Checks how names, numbers and device locales are turned into a language, and how dictionary
 * files become key and value texts. The language tests are plain tables, while the manager tests
 * share a fixture that writes a small English dictionary into a temporary folder. A load goes from
 * ReadData through the resource manager's update to the parser that SetUp installs, and its
 * outcome returns as an event that the fixture records as text. Tests must therefore run Frame
 * after ReadData before they look at the records.
 */
#include "framework/localization/localization_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/localization/localization_events.h"

namespace {

namespace fs = std::filesystem;
using framework::Language;

TEST(Language, ParsesNamesAndNumbers) {
    struct Case {
        std::string text;
        std::optional<Language> expected;
    };
    // Digits are read as the enum's number, so "28" gives Korean, but the whole text must be a
    // known number: "14x" fails although 14 is English. Names match by exact case, which is why
    // "korean" gives no value.
    const Case cases[] = {
        {"ChineseSimplified", Language::ChineseSimplified},
        {"ChineseTraditional", Language::ChineseTraditional},
        {"English", Language::English},
        {"Korean", Language::Korean},
        {"28", Language::Korean},
        {"8", Language::ChineseSimplified},
        {"korean", std::nullopt},
        {"Klingon", std::nullopt},
        {"51", std::nullopt},
        {"-1", std::nullopt},
        {"14x", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(framework::ParseLanguage(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(framework::LanguageName(Language::ChineseSimplified), "ChineseSimplified");
    EXPECT_EQ(static_cast<int>(Language::English), 14);
}

TEST(Language, ReadsTheDeviceLocale) {
    // The region matters for Chinese, where TW and HK select the traditional script, while a bare
    // "ja" is enough for Japanese. An encoding or modifier after "." or "@" does not change the
    // result.
    const std::pair<const char*, Language> cases[] = {
        {"zh_CN.UTF-8", Language::ChineseSimplified},
        {"zh_TW.UTF-8", Language::ChineseTraditional},
        {"zh_HK", Language::ChineseTraditional},
        {"en_US.UTF-8", Language::English},
        {"ko_KR.UTF-8", Language::Korean},
        {"fr_FR@euro", Language::French},
        {"ja", Language::Japanese},
        {"pt_BR", Language::PortugueseBrazil},
        {"C", Language::Unspecified},
        {"POSIX", Language::Unspecified},
        {"", Language::Unspecified},
    };
    for (const auto& [locale, expected] : cases) {
        EXPECT_EQ(framework::LanguageFromLocale(locale), expected) << locale;
    }
}

class LocalizationManagerTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root / "Localization");
        std::ofstream(root / "Localization" / "English.xml") << "a=1\nb=2\n";
        events.Subscribe(
            framework::LoadDictionarySuccessEventArgs::EventId,
            [this](void*, const framework::GameEventArgs& e) {
                // The cast relies on the subscription's id: only events raised under that EventId
                // reach this handler. The name is copied out because the test reads it after the
                // event has been delivered.
                successes.push_back(static_cast<const framework::LoadDictionarySuccessEventArgs&>(e)
                                        .dictionaryName);
            });
        events.Subscribe(framework::LoadDictionaryFailureEventArgs::EventId,
                         [this](void*, const framework::GameEventArgs& e) {
                             const auto& f =
                                 static_cast<const framework::LoadDictionaryFailureEventArgs&>(e);
                             failures.push_back(f.dictionaryAssetName + " | " + f.errorMessage);
                         });
        // A line-per-entry parser stands in for the game's XML one.
        localization.SetDictionaryParser(
            [](framework::LocalizationManager& l, std::string_view text, const std::any&) {
                // For "a=1\nb=2\n" the first line ends at 3 and start moves to 4; the second ends
                // at 7 and start becomes 8, the text's size, which ends the loop. A last line
                // without a newline also works, since substr clamps the oversized length.
                std::size_t start = 0;
                while (start < text.size()) {
                    const auto end = text.find('\n', start);
                    const auto line = text.substr(start, end - start);
                    const auto eq = line.find('=');
                    // A refused key stops the parse at once, so a duplicate makes the whole
                    // dictionary fail. Entries added before it are not taken back here.
                    if (!l.AddRawString(std::string(line.substr(0, eq)),
                                        std::string(line.substr(eq + 1)))) {
                        return false;
                    }
                    start = end == std::string_view::npos ? text.size() : end + 1;
                }
                return true;
            });
    }
    void TearDown() override { fs::remove_all(root); }
    // Resources go first so that an event raised by a finished load can already be in the pool
    // when the events are updated.
    void Frame() {
        resources.Update();
        events.Update();
    }

    // The folder carries the test's name, so tests running side by side do not delete each other's
    // files. It is declared before the resource manager, which is constructed from it.
    fs::path root = fs::temp_directory_path() /
                    ("blastgrid_l10n_" +
                     std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    framework::EventPool events;
    framework::ResourceManager resources{root};
    framework::LocalizationManager localization{resources, events};
    std::vector<std::string> successes;
    std::vector<std::string> failures;
};

TEST_F(LocalizationManagerTest, AddFailsOnDuplicateKeyAndKeepsTheFirstValue) {
    EXPECT_TRUE(localization.AddRawString("UIMsgBox.Disconnect", "lost"));
    EXPECT_FALSE(localization.AddRawString("UIMsgBox.Disconnect", "other"));
    EXPECT_EQ(localization.GetString("UIMsgBox.Disconnect"), "lost");
    // An empty value is a real entry and must not be mistaken for a missing key, which would read
    // as the "<NoKey>" text.
    EXPECT_TRUE(localization.AddRawString("Empty", ""));
    EXPECT_EQ(localization.GetString("Empty"), "");
}

TEST_F(LocalizationManagerTest, MissingKeyGivesTheNoKeyText) {
    EXPECT_EQ(localization.GetString("UI.Missing"), "<NoKey>UI.Missing");
}

TEST_F(LocalizationManagerTest, DictionaryLoadRaisesSuccessWithItsName) {
    localization.ReadData("English", "Assets/Localization/English.xml");
    Frame();
    Frame();
    EXPECT_EQ(successes, std::vector<std::string>{"English"});
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(localization.GetString("b"), "2");
}

TEST_F(LocalizationManagerTest, DictionaryFailuresCarryPathAndReason) {
    localization.ReadData("Korean", "Assets/Localization/Korean.xml");
    // The key is taken before any frame runs, so the parser meets a duplicate on the first line of
    // English.xml and returns false. Korean.xml was never written, which gives the other kind of
    // failure.
    localization.AddRawString("a", "taken");
    localization.ReadData("English", "Assets/Localization/English.xml");
    Frame();
    Frame();
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_TRUE(failures[0].starts_with("Assets/Localization/Korean.xml | asset ")) << failures[0];
    EXPECT_NE(failures[0].find("not found"), std::string::npos);
    EXPECT_EQ(failures[1],
              "Assets/Localization/English.xml | dictionary 'Assets/Localization/English.xml' "
              "could not be parsed");
    EXPECT_TRUE(successes.empty());
}

}  // namespace
