#pragma once

#include <cstdint>
#include <vector>

struct SpawnPoint {
    std::int32_t X = 0;  // column
    std::int32_t Y = 0;  // row
};

struct BlockItem {
    std::int32_t X = 0;     // column = world x
    std::int32_t Y = 0;     // row = world z
    std::int32_t Type = 0;  // 0 indestructible, anything else destructible
};

// One row of the "MapCfg" table.
struct MapCfg {
    std::int32_t Id = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<::SpawnPoint> SpawnPoint;
    std::vector<::BlockItem> BlockItem;
};
