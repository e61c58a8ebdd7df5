#pragma once

#include <cstdint>

// The one arena every player joins: its row in the map table and the id clients are told.
inline constexpr std::int32_t kMapId = 1;
