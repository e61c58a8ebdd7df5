/*
 * Feeds dictionary XML to the parser and checks what ends up in a localization manager whose
 * language is English. Each test goes through Parse, which passes the text on with the fixture's
 * manager, and then reads the outcome back with GetString, HasRawString and Count. Rejected input
 * shows as a false return and as log lines, so the LogCapture has to exist before Parse runs.
 */
#include "game/services/xml_localization_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/event/event_pool.h"
#include "framework/resource/resource_manager.h"
#include "tests/support/log_capture.h"

namespace {

class XmlLocalizationHelperTest : public ::testing::Test {
protected:
    XmlLocalizationHelperTest() : resources_("."), localization_(resources_, events_) {
        // Blocks are picked by the manager's current language, so it is set before any test
        // parses.
        localization_.SetLanguage(framework::Language::English);
    }

    bool Parse(const std::string& text) {
        return XmlLocalizationHelper::ParseDictionary(localization_, text, {});
    }

    // localization_ is constructed from the two members above it, and members initialise in
    // declaration order, so it has to stay last.
    framework::ResourceManager resources_;
    framework::EventPool events_;
    framework::LocalizationManager localization_;
};

TEST_F(XmlLocalizationHelperTest, ReadsEveryBlockOfTheCurrentLanguageOnly) {
    EXPECT_TRUE(Parse(R"(<?xml version="1.0"?>
<Dictionaries>
  <!-- comments and other elements are skipped -->
  <Dictionary Language="Korean"><String Key="UIMsgBox.Ok" Value="확인"/></Dictionary>
  <Dictionary Language="English">
    <String Key="UIMsgBox.Ok" Value="OK"/>
    <Note Key="Skipped" Value="x"/>
    <String Key="Empty" Value=""/>
  </Dictionary>
  <Other/>
  <Dictionary Language="english"><String Key="Lower" Value="not read"/></Dictionary>
  <Dictionary Language="English"><String Key="Amp" Value="a &amp; b"/></Dictionary>
  <Dictionary Language="Korean"><String Key="Amp" Value="repeated elsewhere"/></Dictionary>
</Dictionaries>)"));
    EXPECT_EQ(localization_.GetString("UIMsgBox.Ok"), "OK");
    EXPECT_EQ(localization_.GetString("Empty"), "");
    // An empty Value still makes an entry: the key exists and its text is "".
    EXPECT_TRUE(localization_.HasRawString("Empty"));
    EXPECT_EQ(localization_.GetString("Amp"), "a & b");
    // Language names are compared with case, so the "english" block is passed over like a foreign
    // one.
    EXPECT_FALSE(localization_.HasRawString("Lower"));
    EXPECT_FALSE(localization_.HasRawString("Skipped"));
    // UIMsgBox.Ok, Empty and Amp: the two English blocks add up, and the Korean Amp does not count
    // as a repeat.
    EXPECT_EQ(localization_.Count(), 3u);
}

TEST_F(XmlLocalizationHelperTest, DuplicateKeyInASecondBlockFailsAndKeepsEarlierEntries) {
    LogCapture log;
    EXPECT_FALSE(Parse(R"(<Dictionaries>
  <Dictionary Language="English"><String Key="A" Value="1"/><String Key="B" Value="2"/></Dictionary>
  <Dictionary Language="English"><String Key="C" Value="3"/><String Key="A" Value="again"/>
    <String Key="D" Value="never read"/></Dictionary>
</Dictionaries>)"));
    EXPECT_EQ(localization_.GetString("A"), "1");
    // Entries go in as they are read and are not rolled back: C stands before the repeated A and
    // stays, D stands after it and is not reached.
    EXPECT_EQ(localization_.GetString("C"), "3");
    EXPECT_FALSE(localization_.HasRawString("D"));
    EXPECT_TRUE(log.Contains("error dictionary repeats the key 'A'"));
}

TEST_F(XmlLocalizationHelperTest, NoBlockForTheLanguageAddsNothing) {
    // A missing language is not an error: the parse succeeds with nothing added.
    EXPECT_TRUE(Parse(R"(<Dictionaries><Dictionary Language="Korean">
      <String Key="A" Value="1"/></Dictionary></Dictionaries>)"));
    EXPECT_EQ(localization_.Count(), 0u);
}

TEST_F(XmlLocalizationHelperTest, MalformedFilesFail) {
    struct Case {
        const char* name;
        const char* text;
        // The start of the one log line expected.
        const char* line;
    };
    const Case cases[] = {
        {"not XML", "<Dictionaries><Dictionary", "error dictionary is not well-formed XML"},
        {"empty", "", "error dictionary is not well-formed XML"},
        {"other root", "<Strings/>", "error dictionary has no Dictionaries element"},
        {"block without language", "<Dictionaries><Dictionary/></Dictionaries>",
         "error dictionary has a Dictionary without Language"},
        {"string without key",
         R"(<Dictionaries><Dictionary Language="English"><String Value="v"/></Dictionary></Dictionaries>)",
         "error dictionary has a String without Key or Value"},
        {"string without value",
         R"(<Dictionaries><Dictionary Language="English"><String Key="k"/></Dictionary></Dictionaries>)",
         "error dictionary has a String without Key or Value"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the lines of earlier cases out of the count.
        LogCapture log;
        EXPECT_FALSE(Parse(c.text)) << c.name;
        const std::vector<std::string> lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u) << c.name;
        // rfind from position 0 can match only at the start, so this is a prefix test and the line
        // may go on with details.
        EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << c.name << ": " << lines[0];
    }
}

}  // namespace
