#pragma once

#include <cstdint>
#include <string>

#include "ptm/game.pb.h"

// One value of EntityAOIS.data: a flag byte (0 = left, 1 = entered) and an EnterAOI.
namespace AoiRecord {

std::string Enter(const ptm::EnterAOI& entity);
// A leave record names only the entity.
std::string Leave(std::uint64_t entityId);

}  // namespace AoiRecord
