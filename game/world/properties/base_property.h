#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "game/world/properties/property_stream.h"
#include "game/world/properties/property_value.h"

// Base of every property record: decodes a property stream entry by entry and reports each
// accepted entry to the change callback, with the previous value where the record keeps one.
class BaseProperty {
public:
    using ChangeCallback =
        std::function<void(const std::string& fieldName, const PropertyValue& value,
                           const std::optional<PropertyValue>& changeValue)>;

    virtual ~BaseProperty() = default;

    // Decodes num entries from the start of data.
    void UpdateData(std::uint32_t num, std::span<const std::uint8_t> data);
    void RegisterChangeCallback(ChangeCallback func) { changeCallback = std::move(func); }
    void DoCallback(const std::string& fieldName, const PropertyValue& value,
                    const std::optional<PropertyValue>& changeValue) const;

protected:
    // Reads the value of one entry whose name and type name were just read; rejects the
    // entry (ReportUnknownType) when the record does not accept the type name.
    virtual void DecodeEntry(const std::string& name, const std::string& type,
                             PropertyStream& stream) = 0;
    static void ReportUnknownType(const std::string& type, const std::string& name);

private:
    ChangeCallback changeCallback;
};
