/*
 * Checks the helpers that parse and dump JSON text through nlohmann. Each direction has a strict
 * form that throws and a lenient one: parsing can return a discarded value, and dumping can
 * replace bytes that are not UTF-8.
 */
#include "engine/core/json_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

using engine::DumpJson;
using engine::InvalidUtf8;
using engine::ParseJson;
using engine::ParseJsonOrDiscarded;
using nlohmann::json;

TEST(JsonText, ParsesTextIntoItsValue) {
    const json expected = {{"a", {1, 2.5, "x"}}, {"b", nullptr}};
    const std::string text = R"({"a": [1, 2.5, "x"], "b": null})";
    EXPECT_EQ(ParseJson(text), expected);
    EXPECT_EQ(ParseJsonOrDiscarded(text), expected);
}

TEST(JsonText, TextThatIsNotJsonThrowsOrIsDiscarded) {
    for (const char* text : {"", "{", "[1,", R"({"a": 1} trailing)", "{'a': 1}", "nul"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(ParseJsonOrDiscarded(text).is_discarded());
        try {
            ParseJson(text);
            // Reached only when nothing was thrown. A plain try block is used so that the message
            // can be checked as well as the type.
            ADD_FAILURE() << "no parse error";
        } catch (const json::parse_error& e) {
            EXPECT_NE(std::string(e.what()).find("syntax error"), std::string::npos) << e.what();
        }
    }
}

TEST(JsonText, DumpsOnOneLineOrIndented) {
    const json value = {{"a", {1, 2}}};
    EXPECT_EQ(DumpJson(value), R"({"a":[1,2]})");
    EXPECT_EQ(DumpJson(value, 2), "{\n  \"a\": [\n    1,\n    2\n  ]\n}");
}

TEST(JsonText, AStringThatIsNotUtf8ThrowsOrIsReplaced) {
    // The byte 0xff cannot occur in UTF-8. Replacement turns it into U+FFFD, whose three bytes are
    // EF BF BD.
    const json value = std::string("ok\xff");
    EXPECT_THROW(DumpJson(value), json::type_error);
    EXPECT_EQ(DumpJson(value, -1, InvalidUtf8::Replace), "\"ok\xEF\xBF\xBD\"");
}

}  // namespace
