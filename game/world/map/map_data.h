#pragma once

#include "engine/render/block_grid.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"

// The game scene's map: its block roots, spawn point and ground, as set in the scene, and the
// grid that draws its standing blocks, which it offers to them while it lives.
class MapData final : public engine::Cloneable<MapData> {
public:
    engine::Ref<engine::GameObject> BlockRootA;
    engine::Ref<engine::GameObject> BlockRootB;
    engine::Ref<engine::GameObject> SpawnPoint;
    engine::Ref<engine::GameObject> Ground;
    engine::Ref<engine::BlockGrid> Blocks;

    void Start() override;
    void OnDestroy() override;
};
