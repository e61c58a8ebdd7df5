/*
 * Decodes pawn entries by type name, stores the known fields and reports each accepted value to
 * the change callback. Only RoleID and Speed come with their previous value. GetRoleModel later
 * uses the stored RoleID to look up the role table.
 */
#include "game/world/properties/propertys.h"

#include "game/world/config/config_tables.h"
#include "game/world/config/role_cfg_reader.h"
#include "game/world/properties/property_parser.h"

namespace {
// Every one of these is four bytes on the wire in a pawn stream, whatever its name says.
bool IsFourByteInteger(const std::string& type) {
    // "int8" is left out because DecodeEntry reads it as a single byte.
    return type == "int16" || type == "uint8" || type == "uint16" || type == "int32" ||
           type == "uint32";
}
}  // namespace

void Propertys::DecodeEntry(const std::string& name, const std::string& type,
                            PropertyStream& stream) {
    if (type == "string") {
        std::string value = PropertyParser::ReadStr(stream);
        if (name == "Name") {
            Name = value;
        }
        DoCallback(name, value, std::nullopt);
    } else if (type == "bool") {
        // No boolean is stored; the value goes to the callback alone.
        DoCallback(name, PropertyParser::ReadBool(stream), std::nullopt);
    } else if (type == "int8") {
        const std::uint8_t value = PropertyParser::ReadUInt8(stream);
        if (name == "BuffState") {
            BuffState = value;
        }
        DoCallback(name, value, std::nullopt);
    } else if (IsFourByteInteger(type)) {
        // A "uint8" of 5 arrives here as 05 00 00 00, and the callback gets a uint32_t whatever
        // the type name says. BlockProperty reads one byte for the same name, so the two decoders
        // are not interchangeable.
        const std::uint32_t value = PropertyParser::ReadUInt32(stream);
        std::optional<PropertyValue> previous;
        if (name == "State") {
            State = value;
        } else if (name == "Power") {
            Power = value;
        } else if (name == "Count") {
            Count = value;
        } else if (name == "RoleID") {
            // The old value must be copied before the assignment, or the callback would see the
            // new one twice.
            previous = RoleID;
            RoleID = value;
        } else if (name == "AdRewardTimes") {
            AdRewardTimes = value;
        }
        // The callback runs after the field is set, so a listener reading the record finds the new
        // value.
        DoCallback(name, value, previous);
    } else if (type == "float32") {
        const float value = PropertyParser::ReadFloat32(stream);
        std::optional<PropertyValue> previous;
        if (name == "Speed") {
            previous = Speed;
            Speed = value;
        }
        DoCallback(name, value, previous);
    } else if (type == "int64" || type == "uint64") {
        // No 64-bit field is stored, yet reading the eight bytes keeps the next entry aligned.
        DoCallback(name, PropertyParser::ReadUInt64(stream), std::nullopt);
    } else {
        ReportUnknownType(type, name);
    }
}

std::string Propertys::GetRoleModel() const {
    const auto* roles = ConfigTables::Get<RoleCfgReader>("RoleCfg");
    // A table that is not available is treated like an absent row, and both give an empty name.
    const RoleCfg* row =
        roles != nullptr ? roles->GetItem(static_cast<std::int32_t>(RoleID)) : nullptr;
    return row != nullptr ? row->ResName : std::string();
}
