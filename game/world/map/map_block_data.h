#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class MapCfgReader;

// The client's own copy of the block cells of the current map, consulted by explosions to
// find where each arm stops.
class MapBlockData {
public:
    static constexpr const char* posFormat = "{0}:{1}";
    static constexpr std::int32_t MapId = 1;

    struct Block {
        std::int32_t X = 0;
        std::int32_t Y = 0;
        std::int32_t Type = 0;
        std::int32_t State = 0;
        // An explosion already stopped at this destructible block since it was last
        // reported standing.
        bool IsDestroy = false;
    };

    // Built from the map row MapId; an absent table or row gives an empty grid.
    explicit MapBlockData(const MapCfgReader* maps);

    // Whether an explosion arm stops at the cell.
    bool CheckBlock(std::int32_t x, std::int32_t y);
    // Records a block's reported state; cells without a block are ignored.
    void SetState(std::int32_t x, std::int32_t y, std::int32_t state);

    // The cell key in posFormat: column -1 and row 0 give "-1:0".
    static std::string Key(std::int32_t x, std::int32_t y);
    const Block* Find(std::int32_t x, std::int32_t y) const;
    std::size_t Count() const { return data.size(); }
    // Keys of the cells marked IsDestroy, in ascending (column, row) order.
    std::vector<std::string> DestroyedMarks() const;

    // The grid of the game in progress, read by blocks and bombs; null before the first.
    static MapBlockData* Current() { return s_Current.get(); }
    static void SetCurrent(std::shared_ptr<MapBlockData> grid) { s_Current = std::move(grid); }

private:
    // The text key is for people; lookups use the two coordinates packed in one integer.
    static std::uint64_t Pack(std::int32_t x, std::int32_t y) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32 |
               static_cast<std::uint32_t>(y);
    }

    std::unordered_map<std::uint64_t, Block> data;
    static std::shared_ptr<MapBlockData> s_Current;
};
