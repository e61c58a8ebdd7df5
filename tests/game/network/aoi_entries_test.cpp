/*
 * Joins serialized EntityAOIS messages into one body and checks that ForEach passes on the map
 * values in wire order. When an entry cannot be decoded, the call returns false with an error
 * text, and the values before that entry have already been delivered.
 */
#include "game/network/aoi_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ptm/game.pb.h"

namespace {

// Joined protobuf messages parse as one, so adding these strings fixes the wire order and can
// repeat a key, which a single map could not.
std::string Entry(int key, const std::string& value) {
    ptm::EntityAOIS one;
    (*one.mutable_data())[key] = value;
    return one.SerializeAsString();
}

struct Case {
    const char* name;
    std::string body;
    bool ok;
    std::vector<std::string> values;
};

TEST(AOIEntriesTest, ValuesComeInWireOrderUntilOneDoesNotDecode) {
    ptm::EntityAOIS num;
    num.set_num(3);
    const std::string two = Entry(1, "a") + Entry(0, "b");
    const std::vector<Case> cases = {
        {"wire order, not key order, with Num skipped",
         num.SerializeAsString() + two,
         true,
         {"a", "b"}},
        {"a key that repeats keeps both values", Entry(4, "x") + Entry(4, "y"), true, {"x", "y"}},
        {"an empty value", Entry(2, ""), true, {""}},
        {"a cut entry stops after the ones before it",
         two + Entry(2, "cut").substr(0, 4),
         false,
         {"a", "b"}},
        {"nothing", "", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> values;
        std::string error;
        EXPECT_EQ(AOIEntries::ForEach(
                      c.body, [&](std::string_view value) { values.emplace_back(value); }, error),
                  c.ok);
        EXPECT_EQ(values, c.values);
        // The error text is filled exactly when the call fails.
        EXPECT_EQ(error.empty(), c.ok) << error;
    }
}

}  // namespace
