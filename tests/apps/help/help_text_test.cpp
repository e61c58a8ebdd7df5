/*
 * Runs five command-line programs with --help and checks the layout of what they print. HelpLines
 * captures a program's output as lines, and the test walks them by index, since a wrapped
 * description sits on the line after its option.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> HelpLines(const std::string& binary) {
    // The deleter closes the pipe on return and is skipped for a null one, which leaves the result
    // empty; 2>&1 folds error output into the same text.
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(
        popen(("'" + binary + "' --help 2>&1").c_str(), "r"), &pclose);
    std::string text;
    std::array<char, 4096> chunk{};
    while (pipe && std::fgets(chunk.data(), chunk.size(), pipe.get()) != nullptr) {
        text += chunk.data();
    }
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Every option has a description, beside it or on the next line, and no option's column is
// crowded by what it needs or excludes.
TEST(HelpText, EveryOptionIsDescribedAndItsColumnHoldsOnlyItsNameAndValue) {
    for (const char* binary :
         {BLASTGRID_CLIENT_BINARY, BLASTGRID_DEMO_BINARY, BLASTGRID_LOAD_BINARY,
          BLASTGRID_SERVER_BINARY, BLASTGRID_WIRE_BINARY}) {
        SCOPED_TRACE(binary);
        const std::vector<std::string> lines = HelpLines(binary);
        ASSERT_FALSE(lines.empty());
        int options = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            if (!line.starts_with("  -")) {
                continue;
            }
            ++options;
            EXPECT_EQ(line.find("Excludes:"), std::string::npos) << line;
            EXPECT_EQ(line.find("Needs:"), std::string::npos) << line;
            // Starts at 2 to skip the indent: in "  -h  Help" the gap is at 4 and text follows it.
            const std::size_t gap = line.find("  ", 2);
            const bool beside =
                gap != std::string::npos && line.find_first_not_of(' ', gap) != std::string::npos;
            // Six blanks of indent tell a wrapped description from the next option, which has two.
            const bool below = i + 1 < lines.size() && lines[i + 1].starts_with("      ") &&
                               lines[i + 1].find_first_not_of(' ') != std::string::npos;
            EXPECT_TRUE(beside || below) << line;
        }
        EXPECT_GT(options, 0);
    }
}

}  // namespace
