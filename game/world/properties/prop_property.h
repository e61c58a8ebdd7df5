#pragma once

#include <cstdint>

#include "game/world/properties/base_property.h"

// The property record of a pick-up prop.
class PropProperty final : public BaseProperty {
public:
    std::int32_t PropType = 0;

protected:
    void DecodeEntry(const std::string& name, const std::string& type,
                     PropertyStream& stream) override;
};
