#pragma once

#include <cstdint>
#include <span>

// Implemented by shown entities that accept later property updates for their record.
class IPropertyUpdater {
public:
    virtual ~IPropertyUpdater() = default;
    virtual void UpdateProps(std::uint32_t num, std::span<const std::uint8_t> bytes) = 0;
};
