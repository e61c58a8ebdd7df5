// Arbitrary bytes through the wire inspector's props and aoi commands. The first byte picks
// the command: 0 to 3 a property record (then a 4-byte entry count and the blob), anything
// else the aoi record (the rest). Every line printed must be one JSON value.
#include <google/protobuf/stubs/logging.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "game/network/inspect/aoi_record_inspector.h"
#include "game/network/inspect/property_stream_inspector.h"

namespace {

constexpr const char* kRecords[] = {"Propertys", "BlockProperty", "BoomProperty", "PropProperty"};

void CheckLines(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!nlohmann::json::accept(line)) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    google::protobuf::SetLogHandler(nullptr);  // invalid UTF-8 strings log a line each
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    std::ostringstream out;
    std::ostringstream err;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    if (data[0] < std::size(kRecords)) {
        if (rest.size() < 4) {
            return 0;
        }
        const std::uint32_t num =
            rest[0] | rest[1] << 8 | rest[2] << 16 | static_cast<std::uint32_t>(rest[3]) << 24;
        PropertyStreamInspector::Inspect(kRecords[data[0]], num, rest.subspan(4), out, err);
    } else {
        AOIRecordInspector::Inspect(rest, out, err);
    }
    CheckLines(out.str());
    return 0;
}
