// The client's wire-order walk of an EntityAOIS body and the EnterAOI of each record.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/network/aoi_entries.h"
#include "ptm/game.pb.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    AOIEntries::ForEach(
        std::string_view(reinterpret_cast<const char*>(data), size),
        [](std::string_view value) {
            if (!value.empty()) {
                ptm::EnterAOI aoi;
                aoi.ParseFromArray(value.data() + 1, static_cast<int>(value.size() - 1));
            }
        },
        error);
    return 0;
}
