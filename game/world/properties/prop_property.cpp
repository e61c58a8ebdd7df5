/*
 * Accepts only uint32 entries, stores the one named PropType, and reports each accepted value to
 * the change callback under the name it came with.
 */
#include "game/world/properties/prop_property.h"

#include "game/world/properties/property_parser.h"

void PropProperty::DecodeEntry(const std::string& name, const std::string& type,
                               PropertyStream& stream) {
    if (type != "uint32") {
        ReportUnknownType(type, name);
        return;
    }
    const std::uint32_t value = PropertyParser::ReadUInt32(stream);
    if (name == "PropType") {
        PropType = static_cast<std::int32_t>(value);
    }
    DoCallback(name, value, std::nullopt);
}
