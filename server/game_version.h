#pragma once

#include <string_view>

// Client versions such as "VRK.1.0": the dotted numbers after any leading text, compared
// number by number; a version without numbers is older than any other.
namespace GameVersion {

bool IsOlder(std::string_view version, std::string_view minimum);

}  // namespace GameVersion
