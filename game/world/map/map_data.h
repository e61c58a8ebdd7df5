#pragma once

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"

// The game scene's map: its block roots, spawn point and ground, as set in the scene.
class MapData final : public engine::Cloneable<MapData> {
public:
    engine::Ref<engine::GameObject> BlockRootA;
    engine::Ref<engine::GameObject> BlockRootB;
    engine::Ref<engine::GameObject> SpawnPoint;
    engine::Ref<engine::GameObject> Ground;

    void Start() override;
};
