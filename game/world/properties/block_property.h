#pragma once

#include <cstdint>

#include "game/world/properties/base_property.h"

// The property record of a map block.
class BlockProperty final : public BaseProperty {
public:
    std::int32_t BlockType = 0;
    std::int32_t State = 0;

protected:
    void DecodeEntry(const std::string& name, const std::string& type,
                     PropertyStream& stream) override;
};
