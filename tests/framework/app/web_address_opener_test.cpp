/*
 * Checks which addresses may be opened and how the opener program is started with them. The spawn
 * tests use a shell script as the opener, which writes down its arguments, so a test can compare
 * exactly what reached it. As the script runs in its own process, the tests wait for its file and
 * look at the list of child processes. Refusals and failed starts are checked through both the
 * return value and the captured log lines.
 */
#include "framework/app/web_address_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/log_capture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(WebAddressOpenerTest, AcceptsOnlyPlainHttpAddresses) {
    struct Case {
        const char* url;
        bool accepted;
    };
    // The scheme is matched in any letter case and something must follow it. Spaces, quotes,
    // control characters and non-ASCII text are refused anywhere in the address, including a
    // leading space.
    const Case cases[] = {
        {"http://example.com/download", true}, {"HTTPS://Example.com/app.apk?v=2&x=%20y#top", true},
        {"hTtP://192.168.1.2:8080/", true},    {"ftp://example.com/app.apk", false},
        {"javascript:alert(1)", false},        {"file:///etc/passwd", false},
        {"http://example.com/a b", false},     {"http://example.com/\"onload", false},
        {"http://example.com/\ttab", false},   {"http://example.com/\x7f", false},
        {"http://例子.测试/", false},          {"https://", false},
        {" http://example.com", false},        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(framework::WebAddressOpener::IsAcceptable(c.url), c.accepted) << c.url;
    }
}

// A directory with an opener script that writes each argument it was given, one a line,
// into a file, which it renames into place once complete.
class WebAddressOpenerSpawnTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "blastgrid-opener-XXXXXX").string();
        // mkdtemp replaces the six X's in the buffer itself, so it needs writable data, and
        // pattern holds the real path afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        script_ = dir_ / "opener.sh";
        // The stream is a temporary and closes with this statement, so the script is complete and
        // no longer open for writing when it is run.
        std::ofstream(script_) << "#!/bin/sh\n"
                               << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                               << (dir_ / "argv.part").string() << "'\n"
                               << "mv '" << (dir_ / "argv.part").string() << "' '"
                               << Recorded().string() << "'\n";
        // Without execute permission the script could not be started as a program.
        fs::permissions(script_, fs::perms::owner_all);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form reports a failed removal there instead of throwing out of TearDown.
        fs::remove_all(dir_, ec);
    }

    fs::path Recorded() const { return dir_ / "argv"; }

    // The recorded argument lines, once the script has finished writing them.
    std::vector<std::string> WaitForArguments() const {
        // The bound only keeps a broken build from hanging.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // The file appears only by the rename, so its existence means that all arguments are in
        // it. On a timeout the read below finds nothing and the empty result fails the caller's
        // comparison.
        while (!fs::exists(Recorded()) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        std::vector<std::string> lines;
        std::ifstream in(Recorded());
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // This process's children that have not been reaped, zombies included.
    static std::vector<std::string> Children() {
        std::vector<std::string> children;
        // Linux lists children under the thread that started them, so every thread of this process
        // has to be visited.
        for (const auto& task : fs::directory_iterator("/proc/self/task")) {
            std::ifstream in(task.path() / "children");
            for (std::string pid; in >> pid;) {
                children.push_back(pid);
            }
        }
        return children;
    }

    fs::path dir_;
    fs::path script_;
};

TEST_F(WebAddressOpenerSpawnTest, PassesTheAddressAsOneUninterpretedArgument) {
    // Run by a shell, either command would leave a file behind.
    const std::string pwned = (dir_ / "pwned").string();
    // A shell would run the touch commands in this query. They use $IFS in place of a space
    // because a real space would make IsAcceptable refuse the address and nothing would be
    // started.
    const std::string url =
        "https://example.com/?q=$(touch$IFS'" + pwned + "');touch$IFS'" + pwned + "'&x=1";
    ASSERT_TRUE(framework::WebAddressOpener::IsAcceptable(url));
    const framework::WebAddressOpener opener(script_.string());
    LogCapture log;
    EXPECT_TRUE(opener.Open(url));
    // A single line equal to the address shows that it was neither split nor expanded. Waiting
    // here also means the script has done its writing before the check for the other file.
    EXPECT_EQ(WaitForArguments(), (std::vector<std::string>{url}));
    EXPECT_FALSE(fs::exists(pwned));
    EXPECT_TRUE(log.Lines().empty());

    // The opener's process is reaped without anyone waiting for it.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The script's process may outlive its file by a moment, so the check allows time for it to be
    // reaped.
    while (!Children().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(Children().empty());
}

TEST_F(WebAddressOpenerSpawnTest, ARefusedAddressStartsNothing) {
    const framework::WebAddressOpener opener(script_.string());
    LogCapture log;
    EXPECT_FALSE(opener.Open("file:///etc/passwd"));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"error OpenWebAddress: refused "
                                                     "\"file:///etc/passwd\": not a plain http "
                                                     "or https address"}));
    // The address is checked before any process is made, so there is neither a child nor a
    // recorded file.
    EXPECT_TRUE(Children().empty());
    EXPECT_FALSE(fs::exists(Recorded()));
}

TEST_F(WebAddressOpenerSpawnTest, AProgramThatCannotStartIsAnErrorLine) {
    const framework::WebAddressOpener opener((dir_ / "missing-opener").string());
    LogCapture log;
    // The failure to start reaches the caller as false, along with the system's own reason in the
    // log line, rather than being lost in a child process.
    EXPECT_FALSE(opener.Open("http://example.com/"));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"error OpenWebAddress: cannot start " +
                                                     (dir_ / "missing-opener").string() +
                                                     ": No such file or directory"}));
}

// Goes through the free function, which needs no opener program here because the address is
// refused first. The line break is logged as a backslash and an n, so one address stays one log
// line and cannot pass its second half off as another entry.
TEST(WebAddressOpenerTest, ARefusedAddressIsLoggedWithItsControlsEscaped) {
    LogCapture log;
    EXPECT_FALSE(framework::OpenWebAddress("http://x/\nforged line"));
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"error OpenWebAddress: refused \"http://x/\\nforged "
                                        "line\": not a plain http or https address"}));
}

}  // namespace
