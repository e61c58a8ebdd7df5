#pragma once

#include <cstdint>
#include <string>

#include "game/world/properties/base_property.h"

// The property record of a pawn; the local player's one lives for the whole run.
class Propertys final : public BaseProperty {
public:
    std::string Name;
    std::uint32_t State = 0;
    float Speed = 0.0f;
    std::uint32_t Power = 0;
    std::uint32_t Count = 0;
    std::uint32_t RoleID = 0;
    std::uint32_t AdRewardTimes = 0;
    std::uint8_t BuffState = 0;

    // The model of the role table row whose Id is RoleID; empty when no row has that Id.
    std::string GetRoleModel() const;

protected:
    void DecodeEntry(const std::string& name, const std::string& type,
                     PropertyStream& stream) override;
};
