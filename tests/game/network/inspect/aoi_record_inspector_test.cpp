/*
 * Runs AOI records through AOIRecordInspector::Inspect and compares the return value, the output
 * and the error text exactly. A record is one flag byte followed by a serialized EnterAOI, which
 * serves for entering and leaving alike. The helpers build such records, a table pairs each with
 * its expected texts, and one loop checks them all. In the two refused cases the output must stay
 * empty and the reason goes to the error stream.
 */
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

// Does not check the body, so a case can pass an empty or a cut one.
Bytes Record(std::uint8_t flag, const std::string& body) {
    Bytes bytes(1 + body.size());
    bytes[0] = flag;
    std::copy(body.begin(), body.end(), bytes.begin() + 1);
    return bytes;
}

// One "PropType" entry as "uint32" with the value 3.
const std::string kPropType("\x08\x00PropType\x06\x00uint32\x03\x00\x00\x00", 22);

// The count is independent of the properties, so a case can claim 2 entries over a blob that holds
// one. The default blob is 22 bytes: 2+8 for the name, 2+6 for the type and 4 for the value.
std::string EnterBody(const std::string& type = "PropEntity", std::uint32_t num = 1,
                      const std::string& properties = kPropType) {
    ptm::EnterAOI enter;
    enter.set_entityid(4001);
    enter.set_entitytype(type);
    enter.set_state(std::string("\x01\x02", 2));
    enter.set_propnum(num);
    enter.set_properties(properties);
    enter.mutable_pos()->set_x(4.0f);
    // Only x and z are set, and the expected "Pos" accordingly has no y.
    enter.mutable_pos()->set_z(-4.5f);
    return enter.SerializeAsString();
}

std::string LeaveBody() {
    ptm::EnterAOI leave;
    leave.set_entityid(4002);
    return leave.SerializeAsString();
}

// Both texts are compared whole, including the closing newline.
struct RecordCase {
    const char* name;
    Bytes value;
    bool ok;
    std::string out;
    std::string err;
};

TEST(AOIRecordInspector, PrintsTheFlagAndTheEnterAOI) {
    // A bad count does not fail the record: with 2 claimed, the first entry uses up all 22 bytes,
    // the second reads an empty name and type and becomes an error entry, and Inspect still
    // returns true. The Tree case passes a count of 0 and an empty blob, and neither field is
    // printed. In the cut case the record is 6 bytes long, but the message says 5 because the flag
    // is left out.
    const std::vector<RecordCase> cases = {
        {"an enter record with bytes fields as hex and Properties by its type's record",
         Record(0x01, EnterBody()), true,
         R"({"flag":1,"aoi":"enter","message":{"EntityID":"4001","EntityType":"PropEntity",)"
         R"("State":"0102","PropNum":1,"Properties":"080050726f7054797065060075696e74333203000000",)"
         R"("Pos":{"x":4,"z":-4.5},"properties":{"record":"PropProperty","entries":)"
         R"([{"field":"PropType","kind":"uint32","value":3}]}}})"
         "\n",
         ""},
        {"a count beyond the blob", Record(0x01, EnterBody("BlockEntity", 2)), true,
         R"({"flag":1,"aoi":"enter","message":{"EntityID":"4001","EntityType":"BlockEntity",)"
         R"("State":"0102","PropNum":2,"Properties":"080050726f7054797065060075696e74333203000000",)"
         R"("Pos":{"x":4,"z":-4.5},"properties":{"record":"BlockProperty","entries":)"
         R"([{"field":"PropType","kind":"uint32","value":3},)"
         R"({"error":"don't exist type name , propName:"}],)"
         R"("error":"22 bytes are too few for a count of 2; values past the end read as zero"}}})"
         "\n",
         ""},
        {"a type without a record", Record(0x01, EnterBody("Tree", 0, "")), true,
         R"({"flag":1,"aoi":"enter","message":{"EntityID":"4001","EntityType":"Tree",)"
         R"("State":"0102","Pos":{"x":4,"z":-4.5}}})"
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
        // Names the case in a failure, since all of them share the same three checks.
        SCOPED_TRACE(c.name);
        // Fresh streams per case, so no text carries over into the next comparison.
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(AOIRecordInspector::Inspect(c.value, out, err), c.ok);
        EXPECT_EQ(out.str(), c.out);
        EXPECT_EQ(err.str(), c.err);
    }
}

}  // namespace
