#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>

// The aoi command of blastgrid-wire: one value of the ptm.EntityAOIS data map (a flag byte,
// then a ptm.EnterAOI) as one JSON line:
//   {"flag":F,"aoi":"enter"|"leave","message":{...}}
// The message uses the schema's field names; its bytes fields (State, Properties) are written
// as hex, so that Properties can be handed to the props command with PropNum as its count.
// For an EntityType with a record, the message also carries
//   "properties":{"record":NAME,"entries":[...][,"error":TEXT]}
// the props command's lines for Properties decoded by that record, and why it failed.
class AOIRecordInspector {
public:
    // False, with a line on err, for an empty value or one whose rest is no EnterAOI.
    static bool Inspect(std::span<const std::uint8_t> value, std::ostream& out, std::ostream& err);
};
