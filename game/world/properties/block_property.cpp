/*
 * Decodes block entries by their type name, stores the fields the record knows and hands each
 * integer to the change callback without a previous value.
 */
#include "game/world/properties/block_property.h"

#include "engine/core/log.h"
#include "game/world/properties/property_parser.h"

void BlockProperty::DecodeEntry(const std::string& name, const std::string& type,
                                PropertyStream& stream) {
    if (type == "bool") {
        // Blocks have no boolean field: the byte is consumed so the stream stays aligned.
        spdlog::error("{}", type);
        PropertyParser::ReadBool(stream);
    } else if (type == "int8" || type == "uint8") {
        const std::uint8_t value = PropertyParser::ReadUInt8(stream);
        if (name == "State") {
            State = value;
        }
        // The callback also runs for names the record does not store.
        DoCallback(name, value, std::nullopt);
    } else if (type == "int32" || type == "uint32") {
        const std::uint32_t value = PropertyParser::ReadUInt32(stream);
        if (name == "BlockType") {
            // The cast keeps the bits: 0xFFFFFFFF is stored as -1, while the callback receives
            // 4294967295.
            BlockType = static_cast<std::int32_t>(value);
        } else if (name == "State") {
            State = static_cast<std::int32_t>(value);
        }
        DoCallback(name, value, std::nullopt);
    } else {
        ReportUnknownType(type, name);
    }
}
