/*
 * Ties the component name "MapData" to its type, and each reference name to the member it fills,
 * so templates can set them by name.
 */
#include "game/world/map/world_components.h"

#include "engine/asset/component_type_builder.h"
#include "game/world/map/map_data.h"

void RegisterGameWorldComponents(engine::ComponentRegistry& registry) {
    registry.Register<MapData>("MapData")
        .Reference("BlockRootA", &MapData::BlockRootA)
        .Reference("BlockRootB", &MapData::BlockRootB)
        .Reference("SpawnPoint", &MapData::SpawnPoint)
        .Reference("Ground", &MapData::Ground)
        .Reference("Blocks", &MapData::Blocks);
}
