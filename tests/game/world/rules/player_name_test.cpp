#include "game/world/rules/player_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PlayerName, TrimDropsUnicodeWhiteSpaceOnlyAtTheEnds) {
    const struct {
        const char* given;
        const char* trimmed;
    } cases[] = {
        {"  Ada  ", "Ada"},
        {"\t\nA d\r", "A d"},
        {"\xE3\x80\x80小明\xE3\x80\x80", "小明"},  // ideographic spaces
        {"\xC2\xA0"
         "Bo"
         "\xC2\xA0",
         "Bo"},  // no-break spaces
        {"\xE2\x80\x8B"
         "Cy",
         "\xE2\x80\x8B"
         "Cy"},  // a zero-width space is not white space
        {"  \xFF"
         "x ",
         "\xFF"
         "x"},  // a stray byte is kept, for the length check
        {"   ", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlayerName::Trim(c.given), c.trimmed) << c.given;
    }
}

TEST(PlayerName, LengthCountsUtf16CodeUnitsOfWellFormedText) {
    const struct {
        const char* text;
        int units;
        bool valid;
    } cases[] = {
        {"A", 1, false},
        {"Ab", 2, true},
        {"", 0, false},
        {"\u00e9\u00e9", 2, true},
        {"\U0001F600", 2, true},
        {"Abcdef", 6, true},
        {"Abcdefg", 7, false},
        {"六个中文字符", 6, true},
        {"\xF0\x9F\x98\x80"
         "abcd",
         6, true},  // outside the basic plane: two units
        {"\xF0\x9F\x98\x80"
         "abcde",
         7, false},
        {"\xC0\xAF"
         "ab",
         -1, false},  // overlong form
        {"\xED\xA0\x80"
         "ab",
         -1, false},                // a surrogate
        {"ab\xE4\xB8", -1, false},  // cut short
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlayerName::Utf16Length(c.text), c.units) << c.text;
        EXPECT_EQ(PlayerName::IsValidLength(c.text), c.valid) << c.text;
    }
}

}  // namespace
