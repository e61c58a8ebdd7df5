#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "apps/command_line/command_option.h"

namespace CLI {
class App;
}

// A program's command line or one of its subcommands: options bound to the caller's variables,
// which must outlive the parse. A name starting with "-" is an option, any other a positional
// argument. The help's value column is named after the variable's type.
class Command {
public:
    explicit Command(CLI::App* app) : app_(app) {}

    CommandOption Add(const char* name, std::string& value, const char* description);
    CommandOption Add(const char* name, int& value, const char* description);
    CommandOption Add(const char* name, std::uint16_t& value, const char* description);
    CommandOption Add(const char* name, std::uint32_t& value, const char* description);
    CommandOption Add(const char* name, std::uint64_t& value, const char* description);
    CommandOption Add(const char* name, double& value, const char* description);
    CommandOption Add(const char* name, std::optional<std::string>& value, const char* description);
    CommandOption Add(const char* name, std::optional<std::uint16_t>& value,
                      const char* description);
    CommandOption Add(const char* name, std::optional<std::uint64_t>& value,
                      const char* description);
    CommandOption Add(const char* name, std::optional<double>& value, const char* description);
    CommandOption Add(const char* name, std::vector<std::string>& values, const char* description);
    CommandOption Add(const char* name, std::vector<int>& values, const char* description);
    CommandOption Flag(const char* name, bool& value, const char* description);

    Command Subcommand(const char* name, const char* description);
    // The parse fails unless exactly one subcommand is given.
    void RequireOneSubcommand();

    // After the parse: how often the option was given.
    std::size_t Count(const char* name) const;
    // After the parse: whether this subcommand was given.
    bool Parsed() const;

private:
    CLI::App* app_;
};
