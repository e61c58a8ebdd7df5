#pragma once

#include <string>
#include <string_view>

#include "ptm/common.pb.h"

// Naming rules: surrounding white space is dropped, and what is left must be 2 to 6 UTF-16
// code units long.
namespace PlayerName {

inline constexpr int kMinLength = 2;
inline constexpr int kMaxLength = 6;

std::string Trim(std::string_view name);
// UTF-16 code units of valid UTF-8 text; -1 for anything else.
int Utf16Length(std::string_view text);
// NoneError or ErrorNameLen for an already trimmed name.
ptm::ESrvErrCode CheckLength(std::string_view trimmed);

}  // namespace PlayerName
