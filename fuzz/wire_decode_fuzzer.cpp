// Arbitrary bytes through the wire inspector's decode: once as a capture (hex encoded, as the
// tool reads it) and once as the hex text itself.

#include <google/protobuf/stubs/logging.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string_view>

#include "game/network/msg_def.h"
#include "game/network/wire_inspector.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    google::protobuf::SetLogHandler(nullptr);  // invalid UTF-8 strings log a line each
    MsgDef::Instance().Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ostream discard(nullptr);
    const MsgDef& registry = MsgDef::Instance();
    WireInspector::DecodeHex(WireInspector::ToHex(std::span(data, size)), registry, discard,
                             discard);
    WireInspector::DecodeHex(std::string_view(reinterpret_cast<const char*>(data), size), registry,
                             discard, discard);
    return 0;
}
