#pragma once

#include <string>
#include <string_view>

namespace framework {

// Opens a web address in the system's browser by running an opener program with the address
// as its one argument: no shell, and the caller never waits for the browser.
class WebAddressOpener {
public:
    static constexpr const char* DefaultProgram = "xdg-open";

    // The program is looked up on PATH unless it contains a slash.
    explicit WebAddressOpener(std::string program = DefaultProgram);

    // False, with an error line, when the address is refused or the program cannot start.
    bool Open(const std::string& url) const;

    // An http:// or https:// address (scheme in any case) with something after it, made only
    // of the characters a URI may hold unescaped: no spaces, controls, quotes or non-ASCII.
    static bool IsAcceptable(std::string_view url);

    const std::string& Program() const { return program_; }

private:
    std::string program_;
};

// Opens the address with the system's opener.
bool OpenWebAddress(const std::string& url);

}  // namespace framework
