// The burst of entering the world: OnEntityAOIs for the 1,500 blocks and 60 pawns around a
// new player, as the server sends them (64 records a message), up to the shows it queues; and
// CheckBlock per call.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/world/bench_host.h"
#include "game/network/event_args.h"
#include "game/services/constant.h"
#include "game/world/config/map_cfg_reader.h"
#include "game/world/entities/entity_aoi_mgr.h"
#include "game/world/entities/entity_id_map.h"
#include "game/world/map/map_block_data.h"
#include "ptm/cmd.pb.h"
#include "server/aoi_record.h"
#include "server/property_writer.h"

namespace {

// The 1,560 records make 25 messages: 24 full ones and a last one of 24 records. Blocks come
// first, so the 24th message is mixed, with 28 blocks and 36 pawns.
constexpr int kBlocks = 1500;
constexpr int kPawns = 60;
constexpr int kRecordsPerMessage = 64;

// The property count and the property bytes come from the same writer, so they agree. Only x and z
// are set; y keeps the protobuf default of 0.
std::string EnterRecord(std::uint64_t id, const char* type, const PropertyWriter& writer, float x,
                        float z) {
    ptm::EnterAOI entity;
    entity.set_entityid(id);
    entity.set_entitytype(type);
    entity.set_propnum(writer.Num());
    entity.set_properties(writer.Data());
    entity.mutable_pos()->set_x(x);
    entity.mutable_pos()->set_z(z);
    return AoiRecord::Enter(entity);
}

// Blocks fill rows of 40 from the origin: i = 41 lies at (1.5, 1.5), and the last row, z 37.5, is
// half full. Every third block has type 0, 500 in all. Ids run from 10000 to 11499, clear of the
// pawns' ids from 50000 on.
std::string BlockRecord(int i) {
    PropertyWriter writer;
    writer.AddUInt32("BlockType", i % 3 == 0 ? 0 : 1);
    writer.AddUInt32("State", 0);
    return EnterRecord(10000 + static_cast<std::uint64_t>(i), "BlockEntity", writer,
                       static_cast<float>(i % 40) + 0.5f, static_cast<float>(i / 40) + 0.5f);
}

// Pawns stand in one line at z 0.5, from x 0.5 to 59.5, so the first 40 share cells with the first
// row of blocks. RoleID cycles through 1 to 5.
std::string PawnRecord(int i) {
    PropertyWriter writer;
    writer.AddString("Name", "Bot" + std::to_string(i));
    writer.AddUInt32("State", 0);
    writer.AddFloat32("Speed", 4.0f);
    writer.AddUInt32("Power", 1);
    writer.AddUInt32("Count", 1);
    writer.AddUInt32("RoleID", 1 + static_cast<std::uint32_t>(i % 5));
    writer.AddUInt32("AdRewardTimes", 0);
    return EnterRecord(50000 + static_cast<std::uint64_t>(i), "Player", writer,
                       static_cast<float>(i) + 0.5f, 0.5f);
}

// The burst as the channel delivers it: each message with its received body.
std::vector<std::shared_ptr<EventArgs>> Burst() {
    std::vector<std::string> records;
    for (int i = 0; i < kBlocks; ++i) {
        records.push_back(BlockRecord(i));
    }
    for (int i = 0; i < kPawns; ++i) {
        records.push_back(PawnRecord(i));
    }
    std::vector<std::shared_ptr<EventArgs>> messages;
    for (std::size_t start = 0; start < records.size(); start += kRecordsPerMessage) {
        auto aois = std::make_shared<ptm::EntityAOIS>();
        // Map keys restart at 0 in each message: record 64 is key 0 of the second message.
        for (std::size_t i = start; i < records.size() && i < start + kRecordsPerMessage; ++i) {
            (*aois->mutable_data())[static_cast<std::int32_t>(i - start)] = records[i];
        }
        // Set before the message is serialised below, so that the received body carries the count
        // too.
        aois->set_num(static_cast<std::uint32_t>(aois->data_size()));
        messages.push_back(std::make_shared<EventArgs>(ptm::Cmd_EntityAOIS, EventUserData(aois),
                                                       aois->SerializeAsString()));
    }
    return messages;
}

// One iteration is the whole burst of 25 messages. The messages are built once, outside the
// timing, and sent again in each iteration, so the clean-up between iterations has to undo what
// the last burst left behind.
void BM_OnEntityAOIs(benchmark::State& state) {
    Host host;
    EntityAOIMgr mgr(host.framework.Events(), host.framework.Entities());
    const std::vector<std::shared_ptr<EventArgs>> burst = Burst();
    for (auto _ : state) {
        for (const auto& message : burst) {
            mgr.OnEntityAOIs(nullptr, *message);
        }
        // Everything up to ResumeTiming is left out of the figure: the queued shows are cancelled
        // and the id map is initialised again, because the next iteration brings the same entity
        // ids.
        state.PauseTiming();
        benchmark::DoNotOptimize(host.framework.Entities().LoadingEntityCount());
        host.framework.Entities().HideAllLoadingEntities();
        host.framework.Resources().Update();  // the cancelled shows' loads, so none pile up
        EntityIDMap::Init();
        state.ResumeTiming();
    }
    state.counters["records"] = kBlocks + kPawns;
}
BENCHMARK(BM_OnEntityAOIs)->Unit(benchmark::kMillisecond);

void BM_CheckBlock(benchmark::State& state) {
    std::ifstream file(std::filesystem::path(BLASTGRID_SOURCE_ASSETS) /
                       "ProjectRes/Config/MapCfg.bytes");
    std::stringstream text;
    text << file.rdbuf();
    MapCfgReader maps;
    maps.Init(text.str());
    MapBlockData grid(&maps);
    // Every cell of the map in turn: walls, blocks (stopping once, then passed) and open cells.
    std::int32_t cell = 0;
    for (auto _ : state) {
        // Walks the 96 x 96 grid row by row: cell 100 is (4, 1), and after cell 9215, at (95, 95),
        // it starts again at 0. The grid is not rebuilt, so later rounds meet the marks of the
        // first.
        benchmark::DoNotOptimize(grid.CheckBlock(cell % 96, cell / 96));
        cell = (cell + 1) % (96 * 96);
    }
}
BENCHMARK(BM_CheckBlock);

}  // namespace

BENCHMARK_MAIN();
