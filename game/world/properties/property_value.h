#pragma once

#include <cstdint>
#include <string>
#include <variant>

// A decoded property value as handed to change callbacks; the alternative tells its kind.
using PropertyValue =
    std::variant<std::string, std::uint8_t, std::uint32_t, std::uint64_t, float, bool>;
