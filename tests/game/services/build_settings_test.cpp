/*
 * Checks how BuildSettings reads its JSON file: defaults for absent keys, refusal with a reason
 * for bad content, and the values in the committed file. Load reports failure by an empty result
 * and puts the reason in the error string, so the tests look at both.
 */
#include "game/services/build_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class BuildSettingsTest : public testing::Test {
protected:
    fs::path Write(const std::string& text) {
        // The stream is a temporary that is closed at the end of this statement, so the text is on
        // disk before Load opens the file. A second call replaces the old content.
        std::ofstream(file) << text;
        return file;
    }
    // Removing a file that was never written is not an error, which the missing-file test relies
    // on.
    void TearDown() override { fs::remove(file); }

    // Named after the running test, so tests run in parallel do not overwrite each other's file.
    fs::path file =
        fs::temp_directory_path() /
        ("blastgrid_build_" +
         std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".json");
};

TEST_F(BuildSettingsTest, AbsentKeysKeepTheirDefaults) {
    std::string error;
    const auto settings =
        BuildSettings::Load(Write(R"({"gamePort": 2900, "embeddedServer": true})"), error);
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(settings->gamePort, 2900);
    EXPECT_TRUE(settings->embeddedServer);
    EXPECT_EQ(settings->httpPort, 8080);
    EXPECT_EQ(settings->remoteSrvAddr, "127.0.0.1");
    EXPECT_EQ(settings->loginPassword, "");
}

// The port cases lie just below and well above the valid range of 1 to 65535. Type errors must
// name the key, so that the reader can find it.
TEST_F(BuildSettingsTest, BadFilesAreRefusedWithTheReason) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"not json", "is not a JSON object"},
        {"[1, 2]", "is not a JSON object"},
        {R"({"loginPassword": 12})", "\"loginPassword\" has the wrong type"},
        {R"({"embeddedServer": "yes"})", "\"embeddedServer\" has the wrong type"},
        {R"({"httpPort": 0})", "\"httpPort\" is not a port number"},
        {R"({"gamePort": 70000})", "\"gamePort\" is not a port number"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(BuildSettings::Load(Write(c.text), error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
    }
}

TEST_F(BuildSettingsTest, MissingFileNamesThePath) {
    std::string error;
    EXPECT_FALSE(BuildSettings::Load(file, error));
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
}

TEST_F(BuildSettingsTest, ShippedFileTurnsTheEmbeddedServerOn) {
    std::string error;
    const auto settings = BuildSettings::Load(
        fs::path(BLASTGRID_SOURCE_DIR) / "assets" / BuildSettings::FileName, error);
    ASSERT_TRUE(settings) << error;
    EXPECT_TRUE(settings->embeddedServer);
    EXPECT_EQ(settings->loginPassword.size(), 12u);
}

}  // namespace
