#include "game/world/properties/base_property.h"

#include "engine/core/log.h"
#include "game/world/properties/property_parser.h"

void BaseProperty::UpdateData(std::uint32_t num, std::span<const std::uint8_t> data) {
    PropertyStream stream(data);
    for (std::uint32_t i = 0; i < num; ++i) {
        const bool pastTheEnd = stream.AtEnd();
        const std::string name = PropertyParser::ReadStr(stream);
        const std::string type = PropertyParser::ReadStr(stream);
        DecodeEntry(name, type, stream);
        // Every further entry would be the same empty, rejected one: say so once instead of
        // logging up to four billion identical lines for a count the blob cannot hold.
        if (pastTheEnd && i + 1 < num) {
            spdlog::error("property stream ended after {} bytes with {} of {} entries unread",
                          stream.Length(), num - i - 1, num);
            return;
        }
    }
}

void BaseProperty::DoCallback(const std::string& fieldName, const PropertyValue& value,
                              const std::optional<PropertyValue>& changeValue) const {
    if (changeCallback) {
        changeCallback(fieldName, value, changeValue);
    }
}

void BaseProperty::ReportUnknownType(const std::string& type, const std::string& name) {
    spdlog::error("don't exist type name {}, propName:{}", type, name);
}
