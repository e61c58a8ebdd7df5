#include "game/world/map/map_data.h"

void MapData::Start() {
    if (engine::GameObject* root = BlockRootB.Get()) {
        root->SetActive(false);
    }
}
