#pragma once

#include <string>
#include <string_view>

// Naming rules, the same on both sides: surrounding white space is dropped, and what is left
// must be 2 to 6 UTF-16 code units of well-formed UTF-8 with nothing invisible or undefined in
// it: no control or format characters (bidirectional controls, zero-width ones), no private-use
// or unassigned code points.
namespace PlayerName {

inline constexpr int kMinLength = 2;
inline constexpr int kMaxLength = 6;

std::string Trim(std::string_view name);
// UTF-16 code units of valid UTF-8 text; -1 for anything else.
int Utf16Length(std::string_view text);
// True when an already trimmed name has an acceptable length and only code points a name may
// hold.
bool IsValid(std::string_view trimmed);
// What tells names apart: the name without the code points a name may not hold, so two names
// that differ only in those are the same name.
std::string Key(std::string_view name);

}  // namespace PlayerName
