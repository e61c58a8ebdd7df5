/*
 * Runs the wire tool as a child process and compares its exit status, standard output and standard
 * error with what is expected. RunWire gives each run a fresh temporary directory, redirects both
 * streams into files there, reads them back and removes the directory. The tests pass argument
 * strings for the props and aoi commands through it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct WireRun {
    // Stays -1 when the command did not exit normally, a value no exit code can take.
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the tool through the shell; a case quotes what the shell would otherwise eat.
WireRun RunWire(const std::string& arguments) {
    // mkdtemp replaces the six X's in place, so the buffer must be writable and afterwards holds
    // the directory's name.
    std::string pattern = (fs::temp_directory_path() / "blastgrid-wire-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    const fs::path dir = pattern;
    const std::string command = std::string(BLASTGRID_WIRE_BINARY) + " " + arguments + " >" +
                                (dir / "out").string() + " 2>" + (dir / "err").string();
    const int raw = std::system(command.c_str());
    WireRun run;
    // system() returns a wait status, which has to be unpacked before it can be compared with an
    // exit code.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFile(dir / "out");
    run.err = ReadFile(dir / "err");
    // With an error code, remove_all reports a failed cleanup instead of throwing, so the captured
    // results are still returned.
    std::error_code ec;
    fs::remove_all(dir, ec);
    return run;
}

// "State" = 2 as "uint32".
constexpr const char* kState = "0500537461746506007569 6E74 3332 02000000";

TEST(WireCli, PropsAndAoiExitStatusAndLines) {
    struct Case {
        std::string arguments;
        int status;
        std::string out;
        std::string err;
    };
    // A count of 2 with the single record in kState gives a partial result: the first field is
    // still printed, then an error object, with a warning on the other stream and status 1.
    const std::vector<Case> cases = {
        {std::string("props Propertys 1 ") + kState, 0,
         "{\"field\":\"State\",\"kind\":\"uint32\",\"value\":2}\n", ""},
        {"props BlockProperty 1 0300 4c6974 0400 626f6f6c 01", 2, "{\"error\":\"bool\"}\n", ""},
        {std::string("props BoomProperty 2 ") + kState, 1,
         "{\"field\":\"State\",\"kind\":\"uint32\",\"value\":2}\n"
         "{\"error\":\"don't exist type name , propName:\"}\n",
         "props: 19 bytes are too few for a count of 2; values past the end read as zero\n"},
        {"props Propertys 1 0g", 1, "", "props: bad hex: 'g' at character 1\n"},
        {"props Player 0 00", 1, "",
         "props: no record named Player; one of Propertys, BlockProperty, BoomProperty, "
         "PropProperty\n"},
        {"aoi 00 0802", 0, "{\"flag\":0,\"aoi\":\"leave\",\"message\":{\"EntityID\":\"2\"}}\n", ""},
        {"aoi ''", 1, "", "aoi: the record is empty: it has no flag byte\n"},
        {"aoi 010a", 1, "", "aoi: the 1 bytes after the flag do not decode as ptm.EnterAOI\n"},
        {"aoi 0", 1, "", "aoi: bad hex: odd number of digits\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const WireRun run = RunWire(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(WireCli, PropsRefusesACountThatIsNoUint32) {
    // 4294967296 is one past the largest uint32, 4294967295.
    for (const char* count : {"-1", "4294967296", "two"}) {
        SCOPED_TRACE(count);
        const WireRun run = RunWire(std::string("props Propertys ") + count + " 00");
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("NUM"), std::string::npos) << run.err;
    }
}

}  // namespace
