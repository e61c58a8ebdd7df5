/*
 * Decodes a protobuf body field by field, without a generated message, and hands the value of each
 * data entry to a callback. ForEach walks the body, copies out each entry and lets ReadValue pull
 * the value from it; fields with other numbers or wire types are skipped. Values go out as they
 * are decoded, so those before a broken entry have already been delivered when ForEach returns
 * false.
 */
#include "game/network/aoi_entries.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

#include <cstdint>

#include <fmt/format.h>

namespace AOIEntries {

namespace {

using google::protobuf::internal::WireFormatLite;
using google::protobuf::io::CodedInputStream;

constexpr int kDataField = 2;
constexpr int kValueField = 2;

bool IsBytesField(std::uint32_t tag, int field) {
    return WireFormatLite::GetTagFieldNumber(tag) == field &&
           WireFormatLite::GetTagWireType(tag) == WireFormatLite::WIRETYPE_LENGTH_DELIMITED;
}

// The stream reads the bytes in place, so they must outlive it.
CodedInputStream Stream(std::string_view bytes) {
    return CodedInputStream(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                            static_cast<int>(bytes.size()));
}

bool ReadValue(std::string_view entry, std::string& value) {
    CodedInputStream input = Stream(entry);
    // The string is reused between entries; clearing it makes an entry without the field give an
    // empty value, not the one before.
    value.clear();
    while (const std::uint32_t tag = input.ReadTag()) {
        const bool read = IsBytesField(tag, kValueField) ? WireFormatLite::ReadBytes(&input, &value)
                                                         : WireFormatLite::SkipField(&input, tag);
        if (!read) {
            return false;
        }
    }
    // ReadTag gives 0 at the end as well as on a bad tag; this check tells the two apart.
    return input.ConsumedEntireMessage();
}

}  // namespace

bool ForEach(std::string_view body, const std::function<void(std::string_view value)>& onValue,
             std::string& error) {
    CodedInputStream input = Stream(body);
    std::string entry;
    std::string value;
    while (const std::uint32_t tag = input.ReadTag()) {
        if (!IsBytesField(tag, kDataField)) {
            if (!WireFormatLite::SkipField(&input, tag)) {
                error =
                    fmt::format("EntityAOIS does not decode past byte {}", input.CurrentPosition());
                return false;
            }
            continue;
        }
        if (!WireFormatLite::ReadBytes(&input, &entry) || !ReadValue(entry, value)) {
            error = fmt::format("a data entry of EntityAOIS does not decode at byte {}",
                                input.CurrentPosition());
            return false;
        }
        // The view points into the reused buffer and holds only during the call.
        onValue(value);
    }
    if (!input.ConsumedEntireMessage()) {
        error = fmt::format("EntityAOIS ends in a group end at byte {}", input.CurrentPosition());
        return false;
    }
    return true;
}

}  // namespace AOIEntries
