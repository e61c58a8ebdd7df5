#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>

#include "apps/command_line/command.h"

// A program's command line with the programs' shared --help layout. CLI11 reads it; only
// command_line.cpp includes CLI11, so the programs do not compile it each.
class CommandLine : public Command {
public:
    explicit CommandLine(const char* description);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // Nothing when the program goes on; else its exit status, after the help (on `out`) or the
    // error and a pointer to --help (on `err`).
    std::optional<int> Parse(int argc, const char* const* argv);
    std::optional<int> Parse(int argc, const char* const* argv, std::ostream& out,
                             std::ostream& err);

private:
    // The CLI::App lives in place, where the programs kept it before: CLI11 orders what an
    // option needs or excludes by address, and --help lists them in that order, so an App on
    // the heap would reorder those lists.
    static constexpr std::size_t kAppBytes = 800;

    CLI::App& Owned();

    alignas(std::max_align_t) std::byte app_[kAppBytes];
};
