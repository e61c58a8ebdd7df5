// Blasts: the walk of one bomb along the grid, and a frame in which many bombs go off at once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "bench/world/bench_host.h"
#include "game/services/asset_utility.h"
#include "game/world/config/map_cfg_reader.h"
#include "game/world/entities/bomb_entity.h"
#include "game/world/entities/entity_id_map.h"
#include "game/world/map/map_block_data.h"

namespace {

constexpr int kSide = 48;

// A 48 x 48 arena: an outer wall, pillars on every odd cell pair and a crate on every third
// free cell of the even rows, so arms stop at walls, pillars and crates.
std::string ArenaMap() {
    std::string blocks;
    auto add = [&blocks](int x, int z, int type) {
        blocks += (blocks.empty() ? "" : ",") + std::string(R"({"X":)") + std::to_string(x) +
                  R"(,"Y":)" + std::to_string(z) + R"(,"Type":)" + std::to_string(type) + "}";
    };
    for (int x = 0; x < kSide; ++x) {
        for (int z = 0; z < kSide; ++z) {
            const bool border = x == 0 || z == 0 || x == kSide - 1 || z == kSide - 1;
            if (border || (x % 2 == 1 && z % 2 == 1)) {
                add(x, z, 0);
            } else if (z % 2 == 0 && (x + z) % 3 == 0) {
                add(x, z, 1);
            }
        }
    }
    return R"([{"Id":1,"BlockItem":[)" + blocks + "]}]";
}

std::shared_ptr<MapBlockData> Arena(MapCfgReader& maps) {
    maps.Init(ArenaMap());
    return std::make_shared<MapBlockData>(&maps);
}

// One bomb on an even lane; crates it meets are marked once and passed afterwards, as a game's
// later blasts do.
void BM_GetExplodePositions(benchmark::State& state) {
    Host host;
    MapCfgReader maps;
    MapBlockData::SetCurrent(Arena(maps));
    BombEntity& bomb = host.scene.CreateGameObject("Bomb").AddComponent<BombEntity>();
    bomb.power = static_cast<std::int32_t>(state.range(0));
    bomb.GetTransform().SetPosition({24.5f, 0.0f, 24.5f});
    std::size_t cells = 0;
    for (auto _ : state) {
        const auto positions = bomb.GetExplodePositions();
        cells = positions.size();
        benchmark::DoNotOptimize(positions.data());
    }
    state.counters["cells"] = static_cast<double>(cells);
    MapBlockData::SetCurrent(nullptr);
}
BENCHMARK(BM_GetExplodePositions)->DenseRange(1, 10);

// Fifty shown bombs of power 3 hidden in one frame: each plays its sound and queues the
// shows of its explosions.
void BM_FiftyBombsExplode(benchmark::State& state) {
    constexpr int kBombs = 50;
    Host host;
    MapCfgReader maps;
    framework::EntityManager& entities = host.framework.Entities();
    std::size_t queued = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MapBlockData::SetCurrent(Arena(maps));
        EntityIDMap::Init();
        int ids[kBombs];
        for (int i = 0; i < kBombs; ++i) {
            ids[i] = EntityIDMap::GetNewID(static_cast<std::uint64_t>(1000 + i));
            BombEntity::InitParam param({2.5f + static_cast<float>(i % 10) * 4.0f, 0.0f,
                                         2.5f + static_cast<float>(i / 10) * 8.0f});
            param.Property->Power = 3;
            entities.ShowEntity<BombEntity>(ids[i], AssetUtility::GetEntityAsset("Bomb"),
                                            Constant::EntityGroup::Boom, param);
        }
        for (int frame = 0; frame < 4; ++frame) {
            host.app.Tick();
        }
        state.ResumeTiming();
        for (const int id : ids) {
            entities.HideEntity(id);
        }
        state.PauseTiming();
        queued = entities.LoadingEntityCount();
        entities.HideAllLoadingEntities();
        host.framework.Resources().Update();
        state.ResumeTiming();
    }
    state.counters["explosions"] = static_cast<double>(queued);
    MapBlockData::SetCurrent(nullptr);
}
BENCHMARK(BM_FiftyBombsExplode)->Unit(benchmark::kMicrosecond);

}  // namespace
