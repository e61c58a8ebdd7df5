/*
 * Decodes bomb entries, where the type name decides the width read and the field name decides what
 * is stored; only uint64 and uint32 are accepted.
 */
#include "game/world/properties/boom_property.h"

#include "game/world/properties/property_parser.h"

void BoomProperty::DecodeEntry(const std::string& name, const std::string& type,
                               PropertyStream& stream) {
    if (type == "uint64") {
        const std::uint64_t value = PropertyParser::ReadUInt64(stream);
        if (name == "Owner") {
            Owner = value;
        }
        // Names other than Owner are reported too, so a listener has to check the field name.
        DoCallback(name, value, std::nullopt);
    } else if (type == "uint32") {
        const std::uint32_t value = PropertyParser::ReadUInt32(stream);
        if (name == "Power") {
            Power = static_cast<std::int32_t>(value);
        } else if (name == "BoomType") {
            BoomType = static_cast<std::int32_t>(value);
        }
        DoCallback(name, value, std::nullopt);
    } else {
        ReportUnknownType(type, name);
    }
}
