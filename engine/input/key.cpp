/*
 * Translates between keys and their names through one table indexed by the enum's value: lookup by
 * name scans it, lookup by key indexes it.
 */
#include "engine/input/key.h"

#include <array>
#include <cctype>

namespace engine {

namespace {
// Must follow the order of Key: entry 26 is "0" because Key::Digit0 has the value 26. A missing
// entry would shift each later name.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "A",     "B",          "C",         "D",         "E",   "F",      "G",    "H",     "I",
    "J",     "K",          "L",         "M",         "N",   "O",      "P",    "Q",     "R",
    "S",     "T",          "U",         "V",         "W",   "X",      "Y",    "Z",     "0",
    "1",     "2",          "3",         "4",         "5",   "6",      "7",    "8",     "9",
    "Space", "Return",     "Escape",    "Backspace", "Tab", "Delete", "Left", "Right", "Up",
    "Down",  "Left Shift", "Left Ctrl", "F1",        "F2",  "F3",     "F4",   "F5",    "F6",
    "F7",    "F8",         "F9",        "F10",       "F11", "F12",
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for negative values other than EOF, which a plain char can hold,
        // hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}
}  // namespace

std::optional<Key> KeyFromName(std::string_view name) {
    for (int i = 0; i < kKeyCount; ++i) {
        if (EqualsIgnoreCase(kNames[i], name))
            return static_cast<Key>(i);
    }
    // An alias for lookup by name; KeyName still gives "Return".
    if (EqualsIgnoreCase(name, "Enter"))
        return Key::Return;
    return std::nullopt;
}

std::string_view KeyName(Key key) {
    int i = static_cast<int>(key);
    return i >= 0 && i < kKeyCount ? kNames[i] : std::string_view{};
}

}  // namespace engine
