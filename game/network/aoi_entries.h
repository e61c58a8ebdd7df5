#pragma once

#include <functional>
#include <string>
#include <string_view>

// The data entries of an encoded ptm.EntityAOIS (field 2, a map of int32 to bytes), read one
// by one as they were sent: the decoded map keeps neither that order nor entries whose key
// repeats.
namespace AOIEntries {

// Calls onValue with the value of each entry in wire order (the last value of an entry that
// carries several, as protobuf reads it). False, with error set, at the first entry or field
// that does not decode; the entries before it have been handed over.
bool ForEach(std::string_view body, const std::function<void(std::string_view value)>& onValue,
             std::string& error);

}  // namespace AOIEntries
