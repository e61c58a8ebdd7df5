/*
 * Brings up a headless game for the entity tests and plays the server towards it. The constructor
 * starts the services, registers the entity groups, installs a one-block grid and then builds the
 * manager under test. Enter and its wrappers describe an entity as a message; Entered and Left
 * turn that into a flagged record, Send numbers the records, and SendEntries fires them as one
 * event. Sync and Move fire events of their own. A test sends, lets frames run with Settle, and
 * then looks at the result through Shown, ShownAs or ExplosionCells.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/entity/entity.h"
#include "game/network/event_args.h"
#include "game/services/asset_utility.h"
#include "game/services/constant.h"
#include "game/services/game_entry.h"
#include "game/services/player_data.h"
#include "game/world/config/map_cfg_reader.h"
#include "game/world/entities/entity_aoi_mgr.h"
#include "game/world/entities/entity_id_map.h"
#include "game/world/entities/explosion_entity.h"
#include "game/world/entities/player_entity.h"
#include "game/world/map/map_block_data.h"
#include "game/world/rules/cell_rules.h"
#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "ptm/game.pb.h"
#include "tests/game/services/game_host.h"
#include "tests/game/world/properties/property_stream_builder.h"

// A headless game with the entity groups, a small block grid and an AOI manager, and helpers
// that send it the server's records as the wire carries them.
class WorldFixture {
public:
    // Server-side id of the local player. The constructor stores it in PlayerData and ShowPlayer
    // shows the pawn under it, so other entities in a test need other ids.
    static constexpr std::uint64_t kPlayerId = 9000;

    WorldFixture() {
        // The steps below reach layers, entities and events through GameEntry, so the services
        // have to be started first.
        host.StartServices();
        GameEntry::Layers()->Add("RoleLayer");
        for (const char* group : {Constant::EntityGroup::Pawn, Constant::EntityGroup::Boom,
                                  Constant::EntityGroup::Block, Constant::EntityGroup::Prop,
                                  Constant::EntityGroup::NatureRes}) {
            GameEntry::Entity().AddEntityGroup(group, 60.0f, 60, 60.0f, 1);
        }
        EntityIDMap::Init();
        PlayerData::Instance().EntityId = kPlayerId;
        // The only block stands at column 4, row 7. Enter's default position (4.5, 7.5) rounds
        // down to that cell, so a record from Block lands on it.
        maps.Init(R"([{"Id": 1, "BlockItem": [{"X": 4, "Y": 7, "Type": 1}]}])");
        // The grid is built on the address of the maps member, so maps has to be filled before
        // this and must outlive the grid's use.
        MapBlockData::SetCurrent(std::make_shared<MapBlockData>(&maps));
        mgr = std::make_unique<EntityAOIMgr>(GameEntry::Event(), GameEntry::Entity());
    }
    // PlayerData and the current grid are global and outlive the fixture. They are reset here so
    // that the next test does not inherit them, and the grid is dropped while maps still exists.
    ~WorldFixture() {
        PlayerData::Instance().EntityId = 0;
        PlayerData::Instance().Propertys = Propertys();
        MapBlockData::SetCurrent(nullptr);
    }
    WorldFixture(const WorldFixture&) = delete;
    WorldFixture& operator=(const WorldFixture&) = delete;

    // num travels beside the bytes and tells the receiver how many entries to decode.
    // StreamBuilder keeps no count, so the caller must pass the number of Entry calls it made.
    static ptm::EnterAOI Enter(std::uint64_t id, const std::string& type,
                               const StreamBuilder& props, std::uint32_t num, float x = 4.5f,
                               float z = 7.5f) {
        ptm::EnterAOI aoi;
        aoi.set_entityid(id);
        aoi.set_entitytype(type);
        aoi.set_propnum(num);
        // Built from an iterator pair because the stream contains zero bytes, at which a C string
        // would end.
        aoi.set_properties(std::string(props.bytes.begin(), props.bytes.end()));
        aoi.mutable_pos()->set_x(x);
        aoi.mutable_pos()->set_z(z);
        return aoi;
    }
    static ptm::EnterAOI Block(std::uint64_t id, std::uint32_t blockType, std::uint32_t state) {
        StreamBuilder props;
        props.Entry("BlockType", "uint32").U32(blockType).Entry("State", "uint32").U32(state);
        return Enter(id, "BlockEntity", props, 2);
    }
    static ptm::EnterAOI Pawn(std::uint64_t id, const std::string& name) {
        StreamBuilder props;
        props.Entry("Name", "string").Str(name);
        return Enter(id, "Player", props, 1, 10.5f, 3.5f);
    }
    // Owner goes out as uint64 because the bomb's record does not store it from a uint32 entry.
    static ptm::EnterAOI Bomb(std::uint64_t id, std::uint32_t power, std::uint64_t owner, float x,
                              float z) {
        StreamBuilder props;
        props.Entry("Power", "uint32").U32(power).Entry("Owner", "uint64").U64(owner);
        return Enter(id, "BombEntity", props, 2, x, z);
    }
    static ptm::EnterAOI Prop(std::uint64_t id, std::uint32_t propType) {
        StreamBuilder props;
        props.Entry("PropType", "uint32").U32(propType);
        return Enter(id, "PropEntity", props, 1, 2.5f, 2.5f);
    }
    // The local player's pawn, shown as the game procedure shows it.
    PlayerEntity* ShowPlayer(float x = 10.5f, float z = 3.5f) {
        // Entities are shown under local ids. The new one is tied to kPlayerId here, which is how
        // ShownAs can find the pawn by its server id below.
        const std::int32_t id = EntityIDMap::GetNewID(kPlayerId);
        // The record lives inside the PlayerData singleton, so the shared pointer gets a deleter
        // that does nothing. The pawn thus works on the player's own record instead of a copy.
        std::shared_ptr<Propertys> record(&PlayerData::Instance().Propertys, [](Propertys*) {});
        GameEntry::Entity().ShowEntity(id, framework::EntityLogicType::Of<PlayerEntity>(),
                                       AssetUtility::GetEntityAsset("Role"),
                                       Constant::EntityGroup::Pawn,
                                       framework::ResourceManager::kDefaultPriority,
                                       PawnEntity::PawnInitParam({x, 0.0f, z}, record));
        // The show needs frames to complete, so the lookup comes after them.
        Settle();
        return ShownAs<PlayerEntity>(kPlayerId);
    }
    // A record is one flag byte, 1 for entering and 0 for leaving, followed by the serialized
    // message. A leaving record carries just the entity id.
    static std::string Record(std::uint8_t flag, const ptm::EnterAOI& aoi) {
        return std::string(1, static_cast<char>(flag)) + aoi.SerializeAsString();
    }
    static std::string Entered(const ptm::EnterAOI& aoi) { return Record(1, aoi); }
    static std::string Left(std::uint64_t id) {
        ptm::EnterAOI aoi;
        aoi.set_entityid(id);
        return Record(0, aoi);
    }

    // One EntityAOIS whose data entries go on the wire in the order given, keys repeating as
    // they please, delivered as the channel delivers it.
    void SendEntries(const std::vector<std::pair<std::int32_t, std::string>>& entries) {
        // Protobuf merges messages whose bytes are joined, and map entries are encoded as repeated
        // fields. Serializing each entry alone and appending it therefore keeps both order and
        // repeated keys, which filling one map would lose.
        std::string wire;
        for (const auto& [key, value] : entries) {
            ptm::EntityAOIS one;
            (*one.mutable_data())[key] = value;
            wire += one.SerializeAsString();
        }
        auto message = std::make_shared<ptm::EntityAOIS>();
        // Parsing keeps the last value of a repeated key: entries {0, a} and {0, b} leave only b
        // in the map. The event carries the raw bytes as well, where both are still present in
        // order.
        message->ParseFromString(wire);
        GameEntry::Event().Fire(nullptr, std::make_shared<EventArgs>(ptm::Cmd_EntityAOIS,
                                                                     EventUserData(message), wire));
    }
    void Send(const std::vector<std::string>& records) {
        std::vector<std::pair<std::int32_t, std::string>> entries;
        for (const std::string& record : records) {
            // The size is read before the entry is appended, so the keys run 0, 1, 2 and do not
            // repeat.
            entries.emplace_back(static_cast<std::int32_t>(entries.size()), record);
        }
        SendEntries(entries);
    }
    // As with Enter, num must equal the number of entries in props unless a test wants them to
    // disagree.
    void Sync(std::uint64_t id, const StreamBuilder& props, std::uint32_t num) {
        auto message = std::make_shared<ptm::PropsSyncClient>();
        message->set_entityid(id);
        message->set_num(num);
        message->set_data(std::string(props.bytes.begin(), props.bytes.end()));
        GameEntry::Event().Fire(
            nullptr, std::make_shared<EventArgs>(ptm::Cmd_PropsSyncClient, EventUserData(message)));
    }
    void Move(std::uint64_t id, float x, float z) {
        auto message = std::make_shared<ptm::MoveUpdate>();
        message->set_entityid(id);
        message->mutable_pos()->set_x(x);
        message->mutable_pos()->set_z(z);
        GameEntry::Event().Fire(
            nullptr, std::make_shared<EventArgs>(ptm::Cmd_MoveUpdate, EventUserData(message)));
    }

    // Enough frames for a delivery and a show from a template still to load.
    void Settle() { host.Frames(6); }
    static framework::Entity* Shown(std::uint64_t id) {
        return EntityIDMap::GetEntity(GameEntry::Entity(), id);
    }
    // Null means either that nothing is shown under the id or that its logic is of another class.
    // Use Shown to tell the two apart.
    template <class Logic>
    static Logic* ShownAs(std::uint64_t id) {
        framework::Entity* entity = Shown(id);
        return entity != nullptr ? dynamic_cast<Logic*>(entity->Logic()) : nullptr;
    }

    // The cells of the explosions on show, in the order of their local ids.
    static std::vector<Cell> ExplosionCells() {
        std::vector<Cell> cells;
        for (framework::Entity* entity : GameEntry::Entity().GetAllLoadedEntities()) {
            if (dynamic_cast<ExplosionEntity*>(entity->Logic()) != nullptr) {
                // Positions are rounded down to cells, so an explosion at (4.5, 7.5) is reported
                // as {4, 7}.
                const engine::Vector3 p = entity->Handle()->GetTransform().Position();
                cells.push_back(CellRules::CellOf(p.x, p.z));
            }
        }
        return cells;
    }

    // Members are destroyed in reverse order: the manager first, then the map table, and the host
    // last.
    GameHost host;
    MapCfgReader maps;
    std::unique_ptr<EntityAOIMgr> mgr;
};
