/*
 * Hides BlockRootB at start and offers the block grid as an application service until this
 * component is destroyed.
 */
#include "game/world/map/map_data.h"

#include "engine/core/application.h"

void MapData::Start() {
    if (engine::GameObject* root = BlockRootB.Get()) {
        root->SetActive(false);
    }
    if (engine::BlockGrid* grid = Blocks.Get()) {
        App().services().Provide(grid);
    }
}

void MapData::OnDestroy() {
    App().services().Remove(Blocks.Get());
}
