/*
 * Runs property blobs through PropertyStreamInspector::Inspect and checks the outcome, the printed
 * lines and the error text. Small builders write the bytes by hand, independent of any writer in
 * the program, and a table lists the cases by record name, entry count and blob. A second test
 * checks that Inspect keeps the record's log lines out of the default logger and leaves that
 * logger in place afterwards.
 */
#include "game/network/inspect/property_stream_inspector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/log_capture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Outcome = PropertyStreamInspector::Outcome;

// Written out from the stream layout: a string is a 2-byte length and its bytes.
Bytes Str(const std::string& text) {
    Bytes bytes(2 + text.size());
    // Low byte first. The length counts bytes and not characters: the two characters of "小明" take
    // six bytes in UTF-8, so the prefix is 06 00.
    bytes[0] = static_cast<std::uint8_t>(text.size());
    bytes[1] = static_cast<std::uint8_t>(text.size() >> 8);
    std::copy(text.begin(), text.end(), bytes.begin() + 2);
    return bytes;
}

// An entry is name, type and value with no overall size, so a reader can find the next entry only
// if it knows how wide the value is.
Bytes Entry(const std::string& name, const std::string& type, const Bytes& value) {
    Bytes bytes = Str(name);
    const Bytes typeBytes = Str(type);
    bytes.insert(bytes.end(), typeBytes.begin(), typeBytes.end());
    bytes.insert(bytes.end(), value.begin(), value.end());
    return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes bytes;
    for (const Bytes& part : parts) {
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
}

// An empty text gives no lines at all, which is what cases with an empty list expect. Newlines are
// dropped, so a missing one after the last line would not show.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

struct Case {
    const char* name;
    const char* record;
    // Passed beside the blob and free to disagree with it. With 4294967295 over one entry, the
    // first entry is read, the second comes out empty as an error, and reading stops with
    // 4294967293 left instead of looping through them.
    std::uint32_t num;
    Bytes data;
    // RecordErrors means the blob was long enough but the record rejected something in it; Failed
    // covers a blob too short for its count and an unknown record name.
    Outcome outcome;
    // Compared for failed cases too: entries reported before the end of the blob are still
    // expected here.
    std::vector<std::string> out;
    std::string err;
};

// 19 bytes: 2+5 for the name, 2+6 for the type, 4 for the value.
const Bytes kState2 = Entry("State", "uint32", {0x02, 0x00, 0x00, 0x00});

const std::vector<Case>& Cases() {
    // A rejected type shows how alignment is lost: after Name and string are read, the value stays
    // unread. Its length and "x" are then taken as the next name, and the following State as that
    // entry's type, hence the second error line. A value cut to 02 00 is filled up with zeros and
    // still prints 2, but the outcome is Failed. The Gold bytes have only the top bit set, which
    // is 2 to the power 63 and would turn negative if read as signed. Not-a-number is printed as a
    // string because JSON has no number for it.
    static const std::vector<Case> cases = {
        {"the documented State entry",
         "Propertys",
         1,
         kState2,
         Outcome::Clean,
         {R"({"field":"State","kind":"uint32","value":2})"},
         ""},
        {"no entries whatever the blob holds", "BlockProperty", 0, kState2, Outcome::Clean, {}, ""},
        {"pawn name, role with its previous value, speed, bool, 64-bit",
         "Propertys",
         5,
         Concat({Entry("Name", "string", Str("小明")),
                 Entry("RoleID", "uint32", {0x03, 0x00, 0x00, 0x00}),
                 Entry("Speed", "float32", {0xCD, 0xCC, 0xCC, 0x3D}),  // 0.1f
                 Entry("Flying", "bool", {0x07}),
                 Entry("Gold", "uint64", {0, 0, 0, 0, 0, 0, 0, 0x80})}),
         Outcome::Clean,
         {R"({"field":"Name","kind":"string","value":"小明"})",
          R"({"field":"RoleID","kind":"uint32","value":3,"previous":0})",
          R"({"field":"Speed","kind":"float32","value":0.1,"previous":0})",
          R"({"field":"Flying","kind":"bool","value":true})",
          R"({"field":"Gold","kind":"uint64","value":9223372036854775808})"},
         ""},
        {"a speed that is not a number",
         "Propertys",
         1,
         Entry("Speed", "float32", {0x00, 0x00, 0xC0, 0x7F}),
         Outcome::Clean,
         {R"({"field":"Speed","kind":"float32","value":"nan","previous":0})"},
         ""},
        {"uint8 is one byte in a block and four in a pawn",
         "BlockProperty",
         2,
         Concat({Entry("State", "uint8", {0x01}),
                 Entry("BlockType", "int32", {0x05, 0x00, 0x00, 0x00})}),
         Outcome::Clean,
         {R"({"field":"State","kind":"uint8","value":1})",
          R"({"field":"BlockType","kind":"uint32","value":5})"},
         ""},
        {"bomb owner and power",
         "BoomProperty",
         2,
         Concat({Entry("Owner", "uint64", {0x2A, 0, 0, 0, 0, 0, 0, 0}), kState2}),
         Outcome::Clean,
         {R"({"field":"Owner","kind":"uint64","value":42})",
          R"({"field":"State","kind":"uint32","value":2})"},
         ""},
        {"prop type",
         "PropProperty",
         1,
         Entry("PropType", "uint32", {0x03, 0x00, 0x00, 0x00}),
         Outcome::Clean,
         {R"({"field":"PropType","kind":"uint32","value":3})"},
         ""},
        {"a rejected type is logged in place and misaligns what follows",
         "BoomProperty",
         2,
         Concat({Entry("Name", "string", Str("x")), kState2}),
         Outcome::RecordErrors,
         {R"({"error":"don't exist type name string, propName:Name"})",
          R"({"error":"don't exist type name State, propName:x"})"},
         ""},
        {"a bool in a block stream",
         "BlockProperty",
         1,
         Entry("Lit", "bool", {0x01}),
         Outcome::RecordErrors,
         {R"({"error":"bool"})"},
         ""},
        {"a value cut by the end reads as zero and fails",
         "Propertys",
         1,
         Entry("State", "uint32", {0x02, 0x00}),
         Outcome::Failed,
         {R"({"field":"State","kind":"uint32","value":2})"},
         "props: 17 bytes are too few for a count of 1; values past the end read as zero\n"},
        {"a count beyond the entries",
         "Propertys",
         4294967295u,
         kState2,
         Outcome::Failed,
         {R"({"field":"State","kind":"uint32","value":2})",
          R"({"error":"don't exist type name , propName:"})",
          R"({"error":"property stream ended after 19 bytes with 4294967293 of 4294967295 )"
          R"(entries unread"})"},
         "props: 19 bytes are too few for a count of 4294967295; values past the end read as "
         "zero\n"},
        {"a record the client does not have",
         "Player",
         1,
         kState2,
         Outcome::Failed,
         {},
         "props: no record named Player; one of Propertys, BlockProperty, BoomProperty, "
         "PropProperty\n"},
    };
    return cases;
}

// Goes through the table with fresh streams, so each case sees only its own output.
TEST(PropertyStreamInspector, PrintsWhatTheRecordReports) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(PropertyStreamInspector::Inspect(c.record, c.num, c.data, out, err), c.outcome);
        EXPECT_EQ(SplitLines(out.str()), c.out);
        EXPECT_EQ(err.str(), c.err);
    }
}

TEST(PropertyStreamInspector, LeavesTheDefaultLoggerAsItFoundIt) {
    // Installed before the call, so a line that Inspect let through to the default logger would be
    // caught here.
    LogCapture log;
    std::ostringstream out;
    std::ostringstream err;
    // An entry this record rejects, chosen so that there is an error line that could leak.
    PropertyStreamInspector::Inspect("BlockProperty", 1, Entry("Lit", "bool", {0x01}), out, err);
    EXPECT_TRUE(log.Lines().empty()) << "the record's lines go to the output only";
    // Shows that the capture is still the default logger: had Inspect left another one behind,
    // this line would not arrive.
    spdlog::error("after");
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"error after"});
}

}  // namespace
