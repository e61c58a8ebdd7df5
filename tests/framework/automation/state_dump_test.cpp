/*
 * Checks the two sources a script run reports from: the recorder that keeps recent log lines and
 * watches for a text, and the dump that gathers framework state as JSON. The recorder is fed
 * through a local spdlog logger, so the process-wide one stays untouched.
 */
#include "framework/automation/state_dump.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/audio/null_audio_backend.h"
#include "engine/core/log.h"
#include "engine/scene/scene.h"

namespace {

// With room for three lines, the five warnings push out the first message and warnings 0 and 1.
TEST(LogRecorder, KeepsTheLastLinesAndWatchesOnlyNewOnes) {
    auto recorder = std::make_shared<framework::LogRecorder>(3);
    spdlog::logger logger("recorder", recorder);
    logger.info("connected to server");
    recorder->Watch("connected");
    // The matching line was logged before Watch, so it does not count.
    EXPECT_FALSE(recorder->WatchMatched());
    for (int i = 0; i < 5; ++i) {
        logger.warn("line {}", i);
    }
    EXPECT_EQ(
        recorder->LastLines(),
        (std::vector<std::string>{"[warning] line 2", "[warning] line 3", "[warning] line 4"}));
    EXPECT_FALSE(recorder->WatchMatched());
    // A part of the line is enough for a match: "disconnected" contains "connected".
    logger.error("disconnected");
    EXPECT_TRUE(recorder->WatchMatched());
}

TEST(StateDump, SectionsReplaceTheirKeysAndBadBytesAreSurvived) {
    const auto root = std::filesystem::temp_directory_path() / "blastgrid_state_dump";
    std::filesystem::create_directories(root);
    auto recorder = std::make_shared<framework::LogRecorder>();
    spdlog::logger logger("recorder", recorder);
    // These two bytes are not valid UTF-8. The JSON library throws on such text by default when it
    // serialises, so Write has to handle it to return true.
    logger.info("name \xff\xfe from the wire");
    engine::Application app;
    engine::Scene scene{app};
    engine::ComponentRegistry registry;
    engine::NullAudioBackend audio;
    framework::Framework fw{app, scene, registry, audio, root, root / "settings.json"};
    framework::StateDump dump(fw, *recorder);
    dump.SetSection("msgbox", [] { return nlohmann::json("网络连接超时"); });
    const auto before = dump.Build();
    EXPECT_TRUE(before["procedure"].is_null());  // nothing started yet
    EXPECT_EQ(before["msgbox"], "网络连接超时");
    EXPECT_EQ(before["settings"], (root / "settings.json").string());
    ASSERT_TRUE(dump.Write(root / "state.json"));
    EXPECT_GT(std::filesystem::file_size(root / "state.json"), 0u);
    std::filesystem::remove_all(root);
}

}  // namespace
