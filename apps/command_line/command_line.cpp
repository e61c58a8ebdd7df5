// Every part of the command line is defined here, in one unit: CLI11 is header-only, and each
// unit that includes it compiles it again.
#include "apps/command_line/command_line.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <new>

#include "apps/command_line/help_formatter.h"

// Reads the variable right now, so a caller assigns the default before this call; a later
// assignment would not show in the help.
CommandOption CommandOption::ShowDefault() const {
    option_->capture_default_str();
    return *this;
}

CommandOption CommandOption::Required() const {
    option_->required();
    return *this;
}

CommandOption CommandOption::Range(int min, int max) const {
    option_->check(CLI::Range(min, max));
    return *this;
}

// The type of the bounds picks the overload, not the type of the bound variable. Range(1, 4096)
// takes the int version even on a 64-bit option, and std::uint64_t{1} with a bound of the same
// type is needed to get here. Both ends are accepted.
CommandOption CommandOption::Range(std::uint64_t min, std::uint64_t max) const {
    option_->check(CLI::Range(min, max));
    return *this;
}

CommandOption CommandOption::Range(double min, double max) const {
    option_->check(CLI::Range(min, max));
    return *this;
}

// Compares the exact spelling and leaves the value as typed.
CommandOption CommandOption::Member(const std::vector<std::string>& names) const {
    option_->check(CLI::IsMember(names));
    return *this;
}

// A transform, not a check, because only a transform can write the changed text back before it is
// converted: with the member "info", the argument "INFO" reaches the variable as "info".
CommandOption CommandOption::MemberIgnoringCase(const std::vector<std::string>& names) const {
    option_->transform(CLI::IsMember(names, CLI::ignore_case));
    return *this;
}

// CLI11 turns a non-empty answer into a ParseError, so a failing check ends in the catch of
// CommandLine::Parse like any other bad argument.
CommandOption CommandOption::Check(std::string (*check)(const std::string& value)) const {
    option_->check(check);
    return *this;
}

CommandOption CommandOption::ExistingFile() const {
    option_->check(CLI::ExistingFile);
    return *this;
}

CommandOption CommandOption::ExistingDirectory() const {
    option_->check(CLI::ExistingDirectory);
    return *this;
}

CommandOption CommandOption::Ipv4Address() const {
    option_->check(CLI::ValidIPV4);
    return *this;
}

CommandOption CommandOption::Needs(CommandOption other) const {
    option_->needs(other.option_);
    return *this;
}

// Looks the name up at once, so `other` must have been added already. An unknown name throws while
// the options are declared, outside the try in CommandLine::Parse.
CommandOption CommandOption::Needs(const char* other) const {
    option_->needs(other);
    return *this;
}

// CLI11 records an exclusion on both options, so one call is enough and the help shows it at both.
// Needs, in contrast, works in one direction.
CommandOption CommandOption::Excludes(CommandOption other) const {
    option_->excludes(other.option_);
    return *this;
}

CommandOption CommandOption::Excludes(const char* other) const {
    option_->excludes(other);
    return *this;
}

CommandOption CommandOption::Delimiter(char separator) const {
    option_->delimiter(separator);
    return *this;
}

// add_option is a template and callers do not see CLI11, so a new variable type needs its own
// overload here. CLI11 keeps a reference to the variable and writes it during the parse. A number
// that does not fit the type fails the parse instead of wrapping, as 70000 does for a 16-bit port.
CommandOption Command::Add(const char* name, std::string& value, const char* description) {
    return CommandOption(app_->add_option(name, value, description));
}

CommandOption Command::Add(const char* name, int& value, const char* description) {
    return CommandOption(app_->add_option(name, value, description));
}

CommandOption Command::Add(const char* name, std::uint16_t& value, const char* description) {
    return CommandOption(app_->add_option(name, value, description));
}

CommandOption Command::Add(const char* name, std::uint32_t& value, const char* description) {
    return CommandOption(app_->add_option(name, value, description));
}

CommandOption Command::Add(const char* name, std::uint64_t& value, const char* description) {
    return CommandOption(app_->add_option(name, value, description));
}

CommandOption Command::Add(const char* name, double& value, const char* description) {
    return CommandOption(app_->add_option(name, value, description));
}

// The optional stays empty when the option is absent, which lets a caller tell "not given" from
// any value the user could type.
CommandOption Command::Add(const char* name, std::optional<std::string>& value,
                           const char* description) {
    return CommandOption(app_->add_option(name, value, description));
}

CommandOption Command::Add(const char* name, std::optional<std::uint16_t>& value,
                           const char* description) {
    return CommandOption(app_->add_option(name, value, description));
}

CommandOption Command::Add(const char* name, std::optional<std::uint64_t>& value,
                           const char* description) {
    return CommandOption(app_->add_option(name, value, description));
}

CommandOption Command::Add(const char* name, std::optional<double>& value,
                           const char* description) {
    return CommandOption(app_->add_option(name, value, description));
}

CommandOption Command::Add(const char* name, std::vector<std::string>& values,
                           const char* description) {
    return CommandOption(app_->add_option(name, values, description));
}

CommandOption Command::Add(const char* name, std::vector<int>& values, const char* description) {
    return CommandOption(app_->add_option(name, values, description));
}

// Takes no argument: its presence sets the variable to true, and its absence leaves the variable
// alone.
CommandOption Command::Flag(const char* name, bool& value, const char* description) {
    return CommandOption(app_->add_flag(name, value, description));
}

// The parent App owns the new one, so the returned Command is a plain handle that must not outlive
// the CommandLine. The new App also takes over its parent's formatter, which gives subcommands the
// same help layout.
Command Command::Subcommand(const char* name, const char* description) {
    return Command(app_->add_subcommand(name, description));
}

void Command::RequireOneSubcommand() {
    app_->require_subcommand(1, 1);
}

// The name must be a declared option; CLI11 throws for an unknown one.
std::size_t Command::Count(const char* name) const {
    return app_->count(name);
}

bool Command::Parsed() const {
    return app_->parsed();
}

// Here app_ is this class's byte buffer, which hides the pointer of the same name in Command. The
// App is built in it while the base is initialised, before the members; that works because the
// buffer has no initialiser that would overwrite it.
CommandLine::CommandLine(const char* description) : Command(new (app_) CLI::App(description)) {
    // Stops the build when CLI::App outgrows the buffer; kAppBytes must then be raised.
    static_assert(sizeof(CLI::App) <= kAppBytes && alignof(CLI::App) <= alignof(std::max_align_t));
    Owned().formatter(std::make_shared<HelpFormatter>());
}

CommandLine::~CommandLine() {
    // Placement new has no matching delete, so the destructor is called by hand.
    Owned().~App();
}

CLI::App& CommandLine::Owned() {
    return *std::launder(reinterpret_cast<CLI::App*>(app_));
}

std::optional<int> CommandLine::Parse(int argc, const char* const* argv) {
    return Parse(argc, argv, std::cout, std::cerr);
}

std::optional<int> CommandLine::Parse(int argc, const char* const* argv, std::ostream& out,
                                      std::ostream& err) {
    try {
        Owned().parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 reports --help as a ParseError too, with exit status 0. Callers must therefore
        // test whether the optional holds a value, not whether the status is nonzero.
        return Owned().exit(error, out, err);
    }
    return std::nullopt;
}
