/*
 * Holds a bomb's Power, BoomType and Owner, each zero until a matching entry is decoded from a
 * property stream.
 */
#pragma once

#include <cstdint>

#include "game/world/properties/base_property.h"

// The property record of a bomb.
class BoomProperty final : public BaseProperty {
public:
    std::int32_t Power = 0;
    std::int32_t BoomType = 0;
    std::uint64_t Owner = 0;

protected:
    void DecodeEntry(const std::string& name, const std::string& type,
                     PropertyStream& stream) override;
};
