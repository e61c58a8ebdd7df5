/*
 * Runs one of four subcommands that turn wire data into text or back. main ties each option to a
 * local variable, lets the parser fill them, then hands the chosen command's input to an inspector
 * that writes results to standard output and errors to standard error. The inspectors' results
 * become the exit status.
 */
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "apps/command_line/command_line.h"
#include "game/network/inspect/aoi_record_inspector.h"
#include "game/network/inspect/property_stream_inspector.h"
#include "game/network/msg_def.h"
#include "game/network/wire_inspector.h"

namespace {

// No separator goes between the pieces, so hex that the shell split reads as one string: "0a" and
// "1f" give "0a1f".
std::string Join(const std::vector<std::string>& pieces) {
    std::string joined;
    for (const std::string& piece : pieces) {
        joined += piece;
    }
    return joined;
}

// Exit status 1 and a line on stderr for hex that does not read.
bool ReadHex(const std::string& command, const std::vector<std::string>& pieces,
             std::vector<std::uint8_t>& bytes) {
    std::string error;
    if (!WireInspector::FromHex(Join(pieces), bytes, error)) {
        std::cerr << command << ": " << error << '\n';
        // Does not end the program itself: the caller turns false into its exit status.
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine app(
        "blastgrid-wire: Blastgrid frames, property streams and AOI records to and from hex "
        "and JSON");
    app.RequireOneSubcommand();

    // The options are given these variables before they hold input, and the code below reads them
    // after Parse, so they must stay in scope until the end of main.
    std::string name;
    std::string json;
    Command encode = app.Subcommand("encode", "print the frame of message ptm.NAME as hex");
    encode.Add("NAME", name, "message name in package ptm, e.g. MoveReq").Required();
    encode.Add("JSON", json, "the message's fields in protobuf's JSON mapping");

    std::vector<std::string> hexPieces;
    Command decode = app.Subcommand(
        "decode", "print each frame of a hex stream as one JSON line (standard input by default)");
    // Not marked Required: with no argument the vector stays empty, which selects standard input
    // below.
    decode.Add("HEX", hexPieces, "concatenated frames as hex; white space is ignored");

    std::string record;
    std::uint32_t num = 0;
    std::vector<std::string> propsHex;
    Command props = app.Subcommand(
        "props",
        "decode a property blob through the client's record RECORD: one JSON line per entry "
        "({\"field\",\"kind\",\"value\"[,\"previous\"]}) and per line the record logs "
        "({\"error\"}), in stream order. Exit status 0 when clean, 2 when the record logged "
        "errors, 1 for bad input or data shorter than its entries");
    props.Add("RECORD", record, "Propertys, BlockProperty, BoomProperty or PropProperty")
        .Required();
    props
        .Add("NUM", num,
             "the entry count, which travels beside the blob (Num, or PropNum of "
             "EnterAOI); the blob itself has no count")
        .Required();
    props.Add("HEX", propsHex, "the blob (Data or Properties) as hex").Required();

    std::vector<std::string> aoiHex;
    Command aoi = app.Subcommand(
        "aoi",
        "decode one value of the EntityAOIS data map: the flag byte and the EnterAOI, as one "
        "JSON line {\"flag\",\"aoi\",\"message\"}; bytes fields are shown as hex, so that "
        "Properties and PropNum can be passed to props");
    aoi.Add("HEX", aoiHex, "the map value as hex").Required();

    // Tests whether there is a status, not its value, so a status of 0 also ends the program here.
    if (const std::optional<int> exit = app.Parse(argc, argv)) {
        return *exit;
    }

    if (props.Parsed()) {
        std::vector<std::uint8_t> blob;
        if (!ReadHex("props", propsHex, blob)) {
            return 1;
        }
        // Each listed outcome returns, so control does not run on into the aoi check. A new
        // Outcome needs its own case here.
        switch (PropertyStreamInspector::Inspect(record, num, blob, std::cout, std::cerr)) {
            case PropertyStreamInspector::Outcome::Clean:
                return 0;
            case PropertyStreamInspector::Outcome::RecordErrors:
                return 2;
            case PropertyStreamInspector::Outcome::Failed:
                return 1;
        }
    }
    if (aoi.Parsed()) {
        std::vector<std::uint8_t> value;
        if (!ReadHex("aoi", aoiHex, value)) {
            return 1;
        }
        return AOIRecordInspector::Inspect(value, std::cout, std::cerr) ? 0 : 1;
    }

    if (encode.Parsed()) {
        std::vector<std::uint8_t> frame;
        std::string error;
        if (!WireInspector::EncodeFrame(name, json, frame, error)) {
            std::cerr << error << '\n';
            return 1;
        }
        std::cout << WireInspector::ToHex(frame) << '\n';
        return 0;
    }

    // Only decode is left here: the other three commands have returned, and the parser was told to
    // require one. The table must be filled before DecodeHex uses it.
    MsgDef::Instance().Init();
    bool ok = false;
    // Tests the number of arguments, not their text: a single empty argument still counts as given
    // and standard input is not read.
    if (hexPieces.empty()) {
        ok = WireInspector::DecodeHex(std::cin, MsgDef::Instance(), std::cout, std::cerr);
    } else {
        ok = WireInspector::DecodeHex(Join(hexPieces), MsgDef::Instance(), std::cout, std::cerr);
    }
    return ok ? 0 : 1;
}
