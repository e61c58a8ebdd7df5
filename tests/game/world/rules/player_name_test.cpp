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
        EXPECT_EQ(PlayerName::IsValid(c.text), c.valid) << c.text;
    }
}

TEST(PlayerName, InvisibleControlAndUndefinedCodePointsAreRefused) {
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"\x1b[2J", false},               // C0 escape: a terminal control sequence
        {std::string("ab\0", 3), false},  // NUL
        {"ab\u0085", false},              // C1
        {"ab\u009b", false},              // C1 control sequence introducer
        {"\u202e1toB", false},            // right-to-left override
        {"a\u2066b", false},              // left-to-right isolate
        {"Bot1\u200b", false},            // zero-width space
        {"ab\u200d", false},              // zero-width joiner
        {"\ufeffab", false},              // byte order mark
        {"ab\u00ad", false},              // soft hyphen
        {"ab\ue000", false},              // private use
        {"ab\U000F0000", false},          // supplementary private use
        {"ab\u0378", false},              // unassigned
        {"ab\U000E0001", false},          // language tag
        {"ab\uffff", false},              // noncharacter
        {"Bot1", true},
        {"Zo\u00eb", true},
        {"\u5c0f\u660e", true},
        {"\U0001F600x", true},
        {"A d", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlayerName::IsValid(c.text), c.valid) << c.text;
    }
}

TEST(PlayerName, NamesThatDifferOnlyInRefusedCodePointsShareAKey) {
    EXPECT_EQ(PlayerName::Key("Bot1\u200b"), PlayerName::Key("Bot1"));
    EXPECT_EQ(PlayerName::Key("\u202eBo\u2066t1"), "Bot1");
    EXPECT_EQ(PlayerName::Key("B\U000E0001ot1"), "Bot1");
    EXPECT_NE(PlayerName::Key("Bot1"), PlayerName::Key("Bot2"));
    EXPECT_NE(PlayerName::Key("Bot1"), PlayerName::Key("B\u00f6t1"));
}

}  // namespace
