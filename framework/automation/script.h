#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/key.h"

namespace framework {

// One line of an automation script, checked when the script is read.
struct ScriptCommand {
    enum class Kind {
        Frames,
        Seconds,
        Key,
        Stick,
        StickRelease,
        WaitProcedure,
        WaitEvent,
        WaitForm,
        WaitEntity,
        WaitLog,
        Press,
        Type,
        Screenshot,
        DumpState,
        Quit,
    };
    static constexpr double kDefaultTimeoutSeconds = 30.0;

    Kind kind = Kind::Quit;
    int line = 0;
    std::string text;   // procedure, asset, logic, log text, object path, file
    std::string value;  // the text to type
    std::int64_t count = 0;
    int eventId = 0;
    engine::Key key = engine::Key::A;
    float dx = 0.0f;
    float dz = 0.0f;
    double seconds = 0.0;                     // game time to advance
    double timeout = kDefaultTimeoutSeconds;  // wall-clock seconds a wait may take
};

// A script: one command a line, "#" starts a comment, an argument with spaces goes in
// double quotes. Every line is checked before anything runs.
class Script {
public:
    static constexpr std::size_t kMaxBytes = 1u << 20;
    static constexpr std::int64_t kMaxFrames = 100'000'000;
    static constexpr double kMaxSeconds = 86'400.0;

    // Nothing, with "script line N: ..." in error, when a line does not check.
    static std::optional<Script> Parse(std::string_view text, std::string& error);
    static std::optional<Script> Load(const std::filesystem::path& file, std::string& error);

    const std::vector<ScriptCommand>& Commands() const { return commands_; }

private:
    std::vector<ScriptCommand> commands_;
};

}  // namespace framework
