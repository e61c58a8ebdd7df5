#pragma once

#include <cstdint>

// The values of a pawn's "State" property as the autopilot reads them.
namespace PawnState {
inline constexpr std::uint32_t kNormal = 0;
inline constexpr std::uint32_t kFrozen = 1;
inline constexpr std::uint32_t kDead = 2;
}  // namespace PawnState
