#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// The props command of blastgrid-wire: runs a property blob through the client's own record
// and prints what the record reports, one JSON line per event in stream order:
//   {"field":NAME,"kind":KIND,"value":VALUE[,"previous":VALUE]}  an accepted entry
//   {"error":TEXT}                                                a line the record logs
// KIND is one of string, uint8, uint32, uint64, float32, bool; a float that is not finite is
// written as the string "nan", "inf" or "-inf".
class PropertyStreamInspector {
public:
    enum class Outcome {
        Clean,         // every entry decoded and the record logged nothing
        RecordErrors,  // the record logged error lines (printed in place)
        Failed,        // unknown record, or data shorter than its entries (a line on err)
    };

    using Events = std::vector<nlohmann::ordered_json>;
    struct Decoded {
        Outcome outcome = Outcome::Clean;
        Events events;      // the lines below, in stream order
        std::string error;  // why it Failed
    };

    // record is Propertys, BlockProperty, BoomProperty or PropProperty; num is the entry
    // count that travels beside the blob (Num, PropNum).
    static Decoded Decode(std::string_view record, std::uint32_t num,
                          std::span<const std::uint8_t> data);
    static Outcome Inspect(std::string_view record, std::uint32_t num,
                           std::span<const std::uint8_t> data, std::ostream& out,
                           std::ostream& err);
};
