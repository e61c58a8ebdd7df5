/*
 * Feeds a table of texts through ParseWindowSize and CheckWindowSize, which must agree on whether
 * a text is a valid window size. Accepted rows also compare the parsed width and height.
 */
#include "apps/window_size.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/case_table.h"

namespace {

struct SizeCase {
    const char* label;
    const char* text;
    // Empty for a text that must be refused.
    std::optional<WindowSize> expected;
};

class WindowSizeText : public testing::TestWithParam<SizeCase> {};

TEST_P(WindowSizeText, ReadsOnlyTwoNumbersOfTwoToFiveDigitsAroundAnX) {
    const SizeCase& c = GetParam();
    const std::optional<WindowSize> size = ParseWindowSize(c.text);
    // Has to be fatal: past this line a parsed size implies an expected one, and the comparison
    // dereferences it.
    ASSERT_EQ(size.has_value(), c.expected.has_value());
    if (size) {
        EXPECT_EQ(size->width, c.expected->width);
        EXPECT_EQ(size->height, c.expected->height);
    }
    // CheckWindowSize answers with an empty result for a good text, so emptiness and a parsed size
    // go together.
    EXPECT_EQ(CheckWindowSize(c.text).empty(), c.expected.has_value());
}

// The labels become part of the test names, so they must be unique and keep to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowSizeText,
    testing::Values(SizeCase{"usual", "1280x720", WindowSize{1280, 720}},
                    SizeCase{"shortest", "10x99", WindowSize{10, 99}},
                    SizeCase{"longest", "99999x10000", WindowSize{99999, 10000}},
                    SizeCase{"one_digit", "9x720", std::nullopt},
                    SizeCase{"six_digits", "100000x720", std::nullopt},
                    SizeCase{"leading_zero", "0640x480", std::nullopt},
                    SizeCase{"height_leading_zero", "640x0480", std::nullopt},
                    SizeCase{"capital_x", "1280X720", std::nullopt},
                    SizeCase{"no_height", "1280x", std::nullopt},
                    SizeCase{"no_width", "x720", std::nullopt},
                    SizeCase{"one_number", "12", std::nullopt},
                    SizeCase{"trailing_text", "1280x720 ", std::nullopt},
                    SizeCase{"sign", "+1280x720", std::nullopt},
                    SizeCase{"empty", "", std::nullopt}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.label); });

}  // namespace
