/*
 * Turns each version string into its runs of digits and compares the two lists from the left, so
 * "1.9" is older than "1.10" and "1" equals "1.0".
 */
#include "server/game_version.h"

#include <cstdint>
#include <vector>

namespace GameVersion {

namespace {
std::vector<std::uint32_t> Numbers(std::string_view version) {
    std::vector<std::uint32_t> numbers;
    bool inNumber = false;
    for (const char c : version) {
        if (c >= '0' && c <= '9') {
            if (!inNumber) {
                numbers.push_back(0);
                inNumber = true;
            }
            // The largest value still multiplied is 100000000, which gives at most 1000000009 and
            // fits 32 bits.
            std::uint32_t& n = numbers.back();
            // Saturate rather than wrap: "99999999999" must not compare as a small number.
            n = n > 100000000u ? n : n * 10 + static_cast<std::uint32_t>(c - '0');
        } else {
            inNumber = false;
        }
        // Bounds the list: reading ends at the first digit of a seventeenth number.
        if (numbers.size() > 16) {
            break;
        }
    }
    return numbers;
}
}  // namespace

bool IsOlder(std::string_view version, std::string_view minimum) {
    std::vector<std::uint32_t> have = Numbers(version);
    std::vector<std::uint32_t> need = Numbers(minimum);
    // Must come before the padding, which would turn an empty list into zeros and make it equal to
    // "0".
    if (have.empty()) {
        return true;
    }
    const std::size_t n = std::max(have.size(), need.size());
    have.resize(n, 0);
    need.resize(n, 0);
    return have < need;
}

}  // namespace GameVersion
