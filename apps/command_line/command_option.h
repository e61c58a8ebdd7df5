#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace CLI {
class Option;
}

// One option of a command line, as Command::Add or Command::Flag declared it. Each modifier
// returns the option, so that they chain; the checks run in the order they are added.
class CommandOption {
public:
    explicit CommandOption(CLI::Option* option) : option_(option) {}

    // --help shows the bound variable's value at this call as the default.
    CommandOption ShowDefault() const;
    CommandOption Required() const;
    // The value, read as the bounds' type, must lie in [min, max]; help names the range.
    CommandOption Range(int min, int max) const;
    CommandOption Range(std::uint64_t min, std::uint64_t max) const;
    CommandOption Range(double min, double max) const;
    CommandOption Member(const std::vector<std::string>& names) const;
    // Any case is accepted, and the value becomes the member's own spelling.
    CommandOption MemberIgnoringCase(const std::vector<std::string>& names) const;
    // `check` answers empty for a good value, else the reason printed after the option's name.
    CommandOption Check(std::string (*check)(const std::string& value)) const;
    CommandOption ExistingFile() const;
    CommandOption ExistingDirectory() const;
    CommandOption Ipv4Address() const;
    // Given only together with `other`.
    CommandOption Needs(CommandOption other) const;
    CommandOption Needs(const char* other) const;
    // Never given together with `other`.
    CommandOption Excludes(CommandOption other) const;
    CommandOption Excludes(const char* other) const;
    // A list option also splits each of its arguments at `separator`.
    CommandOption Delimiter(char separator) const;

private:
    CLI::Option* option_;
};
