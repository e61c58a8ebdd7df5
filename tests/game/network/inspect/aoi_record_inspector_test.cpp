#include "game/network/inspect/aoi_record_inspector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ptm/game.pb.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Record(std::uint8_t flag, const std::string& body) {
    Bytes bytes(1 + body.size());
    bytes[0] = flag;
    std::copy(body.begin(), body.end(), bytes.begin() + 1);
    return bytes;
}

std::string EnterBody() {
    ptm::EnterAOI enter;
    enter.set_entityid(4001);
    enter.set_entitytype("PropEntity");
    enter.set_state(std::string("\x01\x02", 2));
    enter.set_propnum(1);
    enter.set_properties(std::string("\x08\x00Prop", 6));
    enter.mutable_pos()->set_x(4.0f);
    enter.mutable_pos()->set_z(-4.5f);
    return enter.SerializeAsString();
}

std::string LeaveBody() {
    ptm::EnterAOI leave;
    leave.set_entityid(4002);
    return leave.SerializeAsString();
}

struct RecordCase {
    const char* name;
    Bytes value;
    bool ok;
    std::string out;
    std::string err;
};

TEST(AOIRecordInspector, PrintsTheFlagAndTheEnterAOI) {
    const std::vector<RecordCase> cases = {
        {"an enter record with bytes fields as hex", Record(0x01, EnterBody()), true,
         R"({"flag":1,"aoi":"enter","message":{"EntityID":"4001","EntityType":"PropEntity",)"
         R"("State":"0102","PropNum":1,"Properties":"080050726f70","Pos":{"x":4,"z":-4.5}}})"
         "\n",
         ""},
        {"any flag but 0 enters", Record(0xFF, LeaveBody()), true,
         R"({"flag":255,"aoi":"enter","message":{"EntityID":"4002"}})"
         "\n",
         ""},
        {"a leave record", Record(0x00, LeaveBody()), true,
         R"({"flag":0,"aoi":"leave","message":{"EntityID":"4002"}})"
         "\n",
         ""},
        {"a flag alone is an empty EnterAOI", Record(0x00, ""), true,
         R"({"flag":0,"aoi":"leave","message":{}})"
         "\n",
         ""},
        {"no flag byte", {}, false, "", "aoi: the record is empty: it has no flag byte\n"},
        {"a cut EnterAOI", Record(0x01, EnterBody().substr(0, 5)), false, "",
         "aoi: the 5 bytes after the flag do not decode as ptm.EnterAOI\n"},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(AOIRecordInspector::Inspect(c.value, out, err), c.ok);
        EXPECT_EQ(out.str(), c.out);
        EXPECT_EQ(err.str(), c.err);
    }
}

}  // namespace
