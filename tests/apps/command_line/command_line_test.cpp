/*
 * Drives CommandLine with tables of arguments and compares the exit status, both text streams and
 * the bound variables with exact expected values. Parse declares one program with many kinds of
 * option and returns an Outcome, which both the option table and the help test read; the
 * subcommand test builds its own smaller program. An empty exit status means the parse went
 * through, and the values are checked only then. Since the texts are matched exactly, a change to
 * an option declared in Parse usually needs a change in the rows that mention it.
 */
#include "apps/command_line/command_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/case_table.h"

namespace {

// What a parse wrote into the bound variables, and what it counted.
struct Values {
    // These initial values are both what an option that was not given must still hold and the
    // defaults that --help prints, as in "=3" for --count and "=low" for --level.
    int count = 3;
    double ratio = 1.0;
    std::string level = "low";
    std::optional<std::string> language{};
    std::optional<std::string> server{};
    std::optional<std::uint16_t> port{};
    bool quiet = false;
    std::vector<int> list{};
    std::string size{};
    std::optional<std::uint64_t> frames{};
    // Tells a --level that was given from one left at its default, which the text in level alone
    // cannot do for "low".
    std::size_t levelGiven = 0;

    // Compares each member, so a row that names one changed value also checks that the other
    // options kept their defaults.
    bool operator==(const Values&) const = default;
};

// An empty result accepts the value; other text is the reason for refusing it. The parser puts the
// option's name in front, so "huge" gives "--size: big or small".
std::string CheckSize(const std::string& text) {
    return text == "big" || text == "small" ? std::string() : std::string("big or small");
}

struct Outcome {
    // Empty after a successful parse. A set status is not always a failure: --help sets it to 0.
    std::optional<int> exit;
    std::string out;
    std::string err;
    Values values;
};

// One program's command line with every kind of option the programs declare.
Outcome Parse(std::vector<const char*> arguments) {
    Outcome outcome;
    // The options bind to the members of the result itself, so what the parser writes needs no
    // copying back.
    Values& v = outcome.values;
    CommandLine cli("tool: every kind of option");
    cli.Add("--count", v.count, "how many").ShowDefault().Range(1, 10);
    cli.Add("--ratio", v.ratio, "how much").Range(0.1, 60.0);
    cli.Add("--level", v.level, "which level").ShowDefault().Member({"low", "high"});
    cli.Add("--language", v.language, "which language").MemberIgnoringCase({"English", "Korean"});
    // The handle is kept because --port names this option as its condition, so --server has to be
    // declared first.
    const CommandOption server = cli.Add("--server", v.server, "where").Ipv4Address();
    // 70000 does not fit in the 16-bit target, yet the row for it expects the range message with
    // 105, not the conversion message with 104 that "1,x" gets for --list.
    cli.Add("--port", v.port, "which port").Range(1, 65535).Needs(server);
    // Declared on one side only but expected to hold for both: --help shows the exclusion on the
    // --level line too, and the error for the pair reads "--level excludes --quiet".
    cli.Flag("--quiet", v.quiet, "say less").Excludes("--level");
    cli.Add("--list", v.list, "numbers").Delimiter(',');
    cli.Add("--size", v.size, "how big").Check(CheckSize);
    cli.Add("--frames", v.frames, "how long").Range(std::uint64_t{1}, std::uint64_t{1000});
    // The parser expects the program's name as the first argument, so the rows leave it out and it
    // is added here.
    arguments.insert(arguments.begin(), "tool");
    std::ostringstream out;
    std::ostringstream err;
    outcome.exit = cli.Parse(static_cast<int>(arguments.size()), arguments.data(), out, err);
    outcome.out = out.str();
    outcome.err = err.str();
    // Has to follow the parse, which is what does the counting.
    v.levelGiven = cli.Count("--level");
    return outcome;
}

// Ends each expected error text. The leading newline closes the message line, so the rows hold
// that line alone.
constexpr const char* kMore = "\nRun with --help for more information.\n";

struct ParseCase {
    const char* label;
    std::vector<const char*> arguments;
    // Set: the parse fails with this status and this first line on the error stream.
    std::optional<int> exit{};
    std::string error{};
    // Read only when exit is empty, so rows that fail leave it out.
    Values values{};
};

using CommandLineParse = CaseTable<testing::Test, ParseCase>;

TEST_P(CommandLineParse, BindsGoodValuesAndRefusesBadOnesWithCliElevensTextAndStatus) {
    const ParseCase& c = GetParam();
    const Outcome outcome = Parse(c.arguments);
    EXPECT_EQ(outcome.exit, c.exit);
    EXPECT_EQ(outcome.out, "");
    // A refused parse is judged by its message alone; nothing is promised about what it left in
    // the variables.
    if (c.exit) {
        EXPECT_EQ(outcome.err, c.error + kMore);
    } else {
        EXPECT_EQ(outcome.err, "");
        // A mismatch reports only that the comparison was false, so the row's label is the guide
        // to which value differs.
        EXPECT_TRUE(outcome.values == c.values);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineParse,
    testing::Values(
        ParseCase{"nothing_keeps_the_defaults", {}, std::nullopt, "", Values{}},
        ParseCase{"top_of_range", {"--count", "10"}, std::nullopt, "", Values{.count = 10}},
        ParseCase{"above_range", {"--count", "11"}, 105, "--count: Value 11 not in range 1 to 10"},
        ParseCase{"fraction_for_a_whole_range",
                  {"--count", "2.5"},
                  105,
                  "--count: Value 2.5 not in range 1 to 10"},
        ParseCase{"below_a_real_range",
                  {"--ratio", "0.05"},
                  105,
                  "--ratio: Value 0.05 not in range 0.100000 to 60.000000"},
        ParseCase{"negative_for_an_unsigned_range",
                  {"--frames", "-1"},
                  105,
                  "--frames: Value -1 not in range 1 to 1000"},
        ParseCase{"optional_in_range", {"--frames", "7"}, std::nullopt, "", Values{.frames = 7}},
        ParseCase{"not_a_member", {"--level", "loud"}, 105, "--level: loud not in {low,high}"},
        ParseCase{"member_counted",
                  {"--level", "high"},
                  std::nullopt,
                  "",
                  Values{.level = "high", .levelGiven = 1}},
        ParseCase{"member_in_another_case_takes_its_spelling",
                  {"--language", "kOREAN"},
                  std::nullopt,
                  "",
                  Values{.language = "Korean"}},
        ParseCase{"not_a_member_in_any_case",
                  {"--language", "Klingon"},
                  105,
                  "--language: Klingon not in {English,Korean}"},
        ParseCase{"needed_option_missing", {"--port", "80"}, 107, "--port requires --server"},
        ParseCase{"needed_option_given",
                  {"--server", "127.0.0.1", "--port", "80"},
                  std::nullopt,
                  "",
                  Values{.server = "127.0.0.1", .port = 80}},
        ParseCase{"port_beyond_its_range",
                  {"--server", "127.0.0.1", "--port", "70000"},
                  105,
                  "--port: Value 70000 not in range 1 to 65535"},
        ParseCase{"not_an_address",
                  {"--server", "1.2.3"},
                  105,
                  "--server: Invalid IPV4 address must have four parts (1.2.3)"},
        ParseCase{"excluded_pair", {"--level", "high", "--quiet"}, 108, "--level excludes --quiet"},
        ParseCase{"flag_alone", {"--quiet"}, std::nullopt, "", Values{.quiet = true}},
        ParseCase{"list_split_at_its_delimiter",
                  {"--list", "1,2", "--list", "3"},
                  std::nullopt,
                  "",
                  Values{.list = {1, 2, 3}}},
        ParseCase{"list_with_a_word", {"--list", "1,x"}, 104, "Could not convert: --list = 1,x"},
        ParseCase{"own_check_refuses", {"--size", "huge"}, 105, "--size: big or small"},
        ParseCase{"own_check_accepts", {"--size", "big"}, std::nullopt, "", Values{.size = "big"}},
        ParseCase{
            "unknown_option", {"--bogus"}, 109, "The following argument was not expected: --bogus"},
        ParseCase{
            "value_missing", {"--count"}, 114, "--count: 1 required INT:INT in [1 - 10] missing"}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.label); });

// The line of --help that starts with `option`.
std::string HelpLine(const std::string& help, const std::string& option) {
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        // The two leading spaces and the one after the name keep out the usage line and longer
        // options that begin with the same text.
        if (line.starts_with("  " + option + " ")) {
            return line;
        }
    }
    // No expected line is empty, so an option absent from the help fails the comparison.
    return "";
}

TEST(CommandLineHelp, ShowsTypeCheckAndDefaultInTheColumnAndNeedsAndExcludesAfterTheText) {
    const Outcome outcome = Parse({"--help"});
    EXPECT_EQ(outcome.exit, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(outcome.out.starts_with("tool: every kind of option\nUsage: tool [OPTIONS]\n"))
        << outcome.out;
    // The description starts after 34 characters in each row, which leaves just two spaces behind
    // the long --port entry.
    const struct {
        const char* option;
        const char* line;
    } lines[] = {
        {"--count", "  --count INT:INT in [1 - 10]=3   how many"},
        {"--level", "  --level TEXT:{low,high}=low     which level (not with --quiet)"},
        {"--port", "  --port UINT:INT in [1 - 65535]  which port (needs --server)"},
        {"--quiet", "  --quiet                         say less (not with --level)"},
        {"--list", "  --list INT ...                  numbers"},
    };
    for (const auto& expected : lines) {
        EXPECT_EQ(HelpLine(outcome.out, expected.option), expected.line);
    }
}

struct SubcommandCase {
    const char* label;
    std::vector<const char*> arguments;
    std::optional<int> exit{};
    std::string error{};
    // What NAME must hold after a successful parse; unused when exit is set.
    std::string name{};
};

using CommandLineSubcommand = CaseTable<testing::Test, SubcommandCase>;

TEST_P(CommandLineSubcommand, OneIsRequiredWithItsRequiredArgument) {
    const SubcommandCase& c = GetParam();
    std::string name;
    std::string extra;
    CommandLine cli("tool: subcommands");
    // Both no argument and the unknown word "bake" are expected to end in "A subcommand is
    // required" with 106.
    cli.RequireOneSubcommand();
    Command make = cli.Subcommand("make", "makes NAME");
    // Required only once make is chosen: with no arguments the error is about the subcommand, not
    // about NAME.
    make.Add("NAME", name, "what to make").Required();
    // Gives the parse a second choice that must stay unparsed. After "make cake" its name is
    // refused as an unexpected argument with 109.
    Command list = cli.Subcommand("list", "lists");
    list.Add("FILTER", extra, "what to list");
    std::vector<const char*> arguments = c.arguments;
    arguments.insert(arguments.begin(), "tool");
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(cli.Parse(static_cast<int>(arguments.size()), arguments.data(), out, err), c.exit);
    if (c.exit) {
        EXPECT_EQ(err.str(), c.error + kMore);
        return;
    }
    EXPECT_EQ(err.str(), "");
    // Fixed to make, as "make cake" is the only row that succeeds. A successful row for list would
    // need its expected subcommand in the case.
    EXPECT_TRUE(make.Parsed());
    EXPECT_FALSE(list.Parsed());
    EXPECT_EQ(name, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineSubcommand,
    testing::Values(SubcommandCase{"none", {}, 106, "A subcommand is required", ""},
                    SubcommandCase{"unknown", {"bake"}, 106, "A subcommand is required", ""},
                    SubcommandCase{"argument_missing", {"make"}, 106, "NAME is required", ""},
                    SubcommandCase{"given", {"make", "cake"}, std::nullopt, "", "cake"},
                    SubcommandCase{"two",
                                   {"make", "cake", "list"},
                                   109,
                                   "The following argument was not expected: list",
                                   ""}),
    [](const testing::TestParamInfo<SubcommandCase>& info) {
        // GoogleTest builds the test's name from this label, so labels must be unique within a
        // table and use only letters, digits and underscores.
        return std::string(info.param.label);
    });

}  // namespace
