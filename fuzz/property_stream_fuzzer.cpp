// Arbitrary bytes through every property record: the first four bytes are the entry count
// the carrying message would give, the rest is the blob.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/core/log.h"
#include "game/world/properties/block_property.h"
#include "game/world/properties/boom_property.h"
#include "game/world/properties/prop_property.h"
#include "game/world/properties/propertys.h"

// Rejected entries log a line each; at fuzzing rates that would be all the run does.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    spdlog::set_level(spdlog::level::off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    const std::uint32_t num =
        data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    const std::span<const std::uint8_t> blob(data + 4, size - 4);
    std::size_t callbacks = 0;
    auto count = [&callbacks](const std::string&, const PropertyValue&,
                              const std::optional<PropertyValue>&) { ++callbacks; };

    Propertys pawn;
    pawn.RegisterChangeCallback(count);
    pawn.UpdateData(num, blob);
    BlockProperty block;
    block.RegisterChangeCallback(count);
    block.UpdateData(num, blob);
    BoomProperty bomb;
    bomb.UpdateData(num, blob);
    PropProperty prop;
    prop.UpdateData(num, blob);

    // Every accepted entry consumes at least its two string lengths.
    if (callbacks > 2 * (blob.size() / 4 + 1)) {
        __builtin_trap();
    }
    return 0;
}
