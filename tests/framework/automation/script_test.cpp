/*
 * Checks the script parser without running anything: text goes in, and either a list of commands
 * or an error message comes out. One test reads a script that uses many of the commands and looks
 * at the fields each kind fills. Another feeds in bad lines and compares the whole message, so
 * wording and line numbers are fixed here. The last two separate a script with nothing to do,
 * which is valid, from a file that cannot be read.
 */
#include "framework/automation/script.h"

#include <gtest/gtest.h>

namespace {

using framework::Script;
using Kind = framework::ScriptCommand::Kind;

TEST(Script, ReadsEveryCommandWithItsArguments) {
    std::string error;
    const auto script = Script::Parse(
        "# warm up\n"
        "frames 600\n"
        "seconds 1.5   # game time\n"
        "key Space\n"
        "stick 0.5 -1\n"
        "stick-release\n"
        "wait-procedure ProcedureLogin 5\n"
        "wait-event 702\n"
        "wait-form Assets/ProjectRes/UI/UIGame.morv\n"
        "wait-entity PlayerEntity 2.5\n"
        "wait-log \"load cfg failed \\\"x\\\"\" 10\n"
        "\n"
        "dump-state out/state.json\n"
        "quit\n",
        error);
    ASSERT_TRUE(script) << error;
    const auto& c = script->Commands();
    // This must be an ASSERT, since the checks below index up to 11 and would read past the end of
    // a shorter list.
    ASSERT_EQ(c.size(), 12u);
    EXPECT_EQ(c[0].kind, Kind::Frames);
    EXPECT_EQ(c[0].count, 600);
    EXPECT_EQ(c[0].line, 2);
    EXPECT_DOUBLE_EQ(c[1].seconds, 1.5);
    EXPECT_EQ(c[2].key, engine::Key::Space);
    EXPECT_FLOAT_EQ(c[3].dx, 0.5f);
    EXPECT_FLOAT_EQ(c[3].dz, -1.0f);
    EXPECT_EQ(c[4].kind, Kind::StickRelease);
    EXPECT_EQ(c[5].text, "ProcedureLogin");
    EXPECT_DOUBLE_EQ(c[5].timeout, 5.0);
    EXPECT_EQ(c[6].eventId, 702);
    // No time-out was written on the wait-event line, so the default applies.
    EXPECT_DOUBLE_EQ(c[6].timeout, framework::ScriptCommand::kDefaultTimeoutSeconds);
    EXPECT_EQ(c[7].text, "Assets/ProjectRes/UI/UIGame.morv");
    EXPECT_DOUBLE_EQ(c[8].timeout, 2.5);
    // Escaped quotes inside a quoted argument come out as plain quotes, and the 10 after the
    // closing quote is not taken into the text.
    EXPECT_EQ(c[9].text, "load cfg failed \"x\"");
    EXPECT_EQ(c[10].kind, Kind::DumpState);
    EXPECT_EQ(c[10].line, 13);
    EXPECT_EQ(c[11].kind, Kind::Quit);
}

TEST(Script, RefusesBadLinesNamingTheLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"frames 1\njump 3\n", "script line 2: unknown command 'jump'"},
        {"frames\n", "script line 1: expected 'frames N'"},
        {"frames 0\n", "script line 1: frames needs a whole number from 1 to 100000000, got '0'"},
        {"frames 1.5\n",
         "script line 1: frames needs a whole number from 1 to 100000000, got '1.5'"},
        {"seconds -2\n", "script line 1: seconds needs a number above 0, got '-2'"},
        {"seconds nan\n", "script line 1: seconds needs a number above 0, got 'nan'"},
        {"key Banana\n", "script line 1: unknown key name 'Banana'"},
        {"stick 1\n", "script line 1: expected 'stick DX DZ'"},
        {"stick a b\n", "script line 1: stick needs two numbers, got 'a' 'b'"},
        {"stick-release now\n", "script line 1: expected 'stick-release'"},
        {"wait-event x\n", "script line 1: wait-event needs an event id, got 'x'"},
        {"wait-log hello 0\n",
         "script line 1: the time-out must be a number of seconds above 0, got '0'"},
        {"wait-log a 1 2\n", "script line 1: expected 'wait-log TEXT [S]'"},
        {"wait-log \"open\n", "script line 1: a quoted argument is not closed"},
        {"wait-log \"\"\n",
         "script line 1: expected 'wait-log TEXT [S]' with a non-empty argument"},
        {"quit now\n", "script line 1: expected 'quit'"},
        {"press\n", "script line 1: expected 'press PATH'"},
        {"type UISetNamePanel/NameField\n", "script line 1: expected 'type PATH TEXT'"},
        {"screenshot a.png b.png\n", "script line 1: expected 'screenshot FILE'"},
        {"\n\n  # only comments\nFrames 2\n", "script line 4: unknown command 'Frames'"},
    };
    for (const auto& [text, expected] : cases) {
        std::string error;
        EXPECT_FALSE(Script::Parse(text, error)) << text;
        EXPECT_EQ(error, expected) << text;
    }
}

// The result must be a script holding no commands, because an empty result means that parsing
// failed.
TEST(Script, EmptyScriptIsValid) {
    std::string error;
    const auto script = Script::Parse("# nothing to do\n\n", error);
    ASSERT_TRUE(script);
    EXPECT_TRUE(script->Commands().empty());
}

TEST(Script, MissingFileIsAnError) {
    std::string error;
    EXPECT_FALSE(Script::Load("/nonexistent/blastgrid.script", error));
    // Only the start of the message is compared, which leaves the text after it free to differ.
    EXPECT_TRUE(error.starts_with("script '/nonexistent/blastgrid.script' cannot be read"))
        << error;
}

}  // namespace
