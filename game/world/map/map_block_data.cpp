/*
 * Turns the blocks listed in one map table row into a hash grid keyed by packed coordinates, and
 * answers from it where an explosion arm stops. CheckBlock and SetState work together through
 * IsDestroy: the first sets the mark, and a later reported state of 0 clears it.
 */
#include "game/world/map/map_block_data.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "game/world/config/map_cfg_reader.h"

std::shared_ptr<MapBlockData> MapBlockData::s_Current;

MapBlockData::MapBlockData(const MapCfgReader* maps) {
    const MapCfg* map = maps != nullptr ? maps->GetItem(MapId) : nullptr;
    if (map == nullptr) {
        spdlog::error("MapBlockData: the map table has no row {}; the block grid is empty", MapId);
        return;
    }
    data.reserve(map->BlockItem.size());
    for (const BlockItem& item : map->BlockItem) {
        // try_emplace leaves an existing cell untouched, so the first listing of a duplicate keeps
        // its Type.
        const auto [it, added] =
            data.try_emplace(Pack(item.X, item.Y), Block{item.X, item.Y, item.Type, 0, false});
        if (!added) {
            spdlog::warn("MapBlockData: cell {} is listed twice; the first entry is kept",
                         Key(item.X, item.Y));
        }
    }
}

// Asking changes the answer: for a block of nonzero Type the first call returns true and marks it,
// and further calls return false until SetState(x, y, 0). Call it once per arm and cell.
bool MapBlockData::CheckBlock(std::int32_t x, std::int32_t y) {
    const auto it = data.find(Pack(x, y));
    if (it == data.end()) {
        return false;
    }
    Block& block = it->second;
    // Type 0 stops each arm and is not marked, so it never shows up in DestroyedMarks.
    if (block.Type == 0) {
        return true;
    }
    if (block.IsDestroy) {
        return false;
    }
    block.IsDestroy = true;
    return true;
}

void MapBlockData::SetState(std::int32_t x, std::int32_t y, std::int32_t state) {
    const auto it = data.find(Pack(x, y));
    if (it == data.end()) {
        return;
    }
    it->second.State = state;
    if (state == 0) {
        it->second.IsDestroy = false;
    }
}

std::string MapBlockData::Key(std::int32_t x, std::int32_t y) {
    return fmt::format(posFormat, x, y);
}

const MapBlockData::Block* MapBlockData::Find(std::int32_t x, std::int32_t y) const {
    const auto it = data.find(Pack(x, y));
    return it == data.end() ? nullptr : &it->second;
}

std::vector<std::string> MapBlockData::DestroyedMarks() const {
    std::vector<std::pair<std::int32_t, std::int32_t>> cells;
    for (const auto& [key, block] : data) {
        if (block.IsDestroy) {
            cells.emplace_back(block.X, block.Y);
        }
    }
    // The hash map has no useful order, so the numbers are sorted before formatting; sorted as
    // text, "10:0" would come before "2:0".
    std::sort(cells.begin(), cells.end());
    std::vector<std::string> keys;
    keys.reserve(cells.size());
    for (const auto& [x, y] : cells) {
        keys.push_back(Key(x, y));
    }
    return keys;
}
