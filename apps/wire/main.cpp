#include <CLI/CLI.hpp>

#include <iostream>
#include <string>
#include <vector>

#include "game/network/msg_def.h"
#include "game/network/wire_inspector.h"

int main(int argc, char** argv) {
    CLI::App app{"blastgrid-wire: Blastgrid frames to and from hex and JSON"};
    app.require_subcommand(1, 1);

    std::string name;
    std::string json;
    CLI::App* encode = app.add_subcommand("encode", "print the frame of message ptm.NAME as hex");
    encode->add_option("NAME", name, "message name in package ptm, e.g. MoveReq")->required();
    encode->add_option("JSON", json, "the message's fields in protobuf's JSON mapping");

    std::vector<std::string> hexPieces;
    CLI::App* decode = app.add_subcommand(
        "decode", "print each frame of a hex stream as one JSON line (standard input by default)");
    decode->add_option("HEX", hexPieces, "concatenated frames as hex; white space is ignored");

    CLI11_PARSE(app, argc, argv);

    if (encode->parsed()) {
        std::vector<std::uint8_t> frame;
        std::string error;
        if (!WireInspector::EncodeFrame(name, json, frame, error)) {
            std::cerr << error << '\n';
            return 1;
        }
        std::cout << WireInspector::ToHex(frame) << '\n';
        return 0;
    }

    MsgDef::Instance().Init();
    bool ok = false;
    if (hexPieces.empty()) {
        ok = WireInspector::DecodeHex(std::cin, MsgDef::Instance(), std::cout, std::cerr);
    } else {
        std::string hex;
        for (const std::string& piece : hexPieces) {
            hex += piece;
        }
        ok = WireInspector::DecodeHex(hex, MsgDef::Instance(), std::cout, std::cerr);
    }
    return ok ? 0 : 1;
}
