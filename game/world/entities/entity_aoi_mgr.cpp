/*
 * Turns area-of-interest records, property syncs and position updates, all delivered as events,
 * into shows, hides and updates of local entities. An enter record selects a row of kTypes by its
 * type string, is decoded into a show parameter, gets a fresh local id mapped to its server id and
 * is then handed to the entity manager. A show can finish later than it was requested, so syncs
 * arriving meanwhile wait in queuedSyncs under the local id. The success and failure events of
 * shows settle those queues. Syncs and moves find their entity through EntityIDMap.
 */
#include "game/world/entities/entity_aoi_mgr.h"

#include <algorithm>
#include <any>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "framework/entity/entity_events.h"
#include "framework/entity/entity_logic_type.h"
#include "game/network/aoi_entries.h"
#include "game/network/event_args.h"
#include "game/network/msg_helper.h"
#include "game/network/wire_inspector.h"
#include "game/services/asset_utility.h"
#include "game/services/constant.h"
#include "game/services/player_data.h"
#include "game/world/entities/block_entity.h"
#include "game/world/entities/bomb_entity.h"
#include "game/world/entities/entity_id_map.h"
#include "game/world/entities/pawn_entity.h"
#include "game/world/entities/prop_entity.h"
#include "game/world/properties/entity_records.h"
#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "ptm/game.pb.h"

namespace {

// The span borrows the storage of text, so it must not outlive the string it was made from.
std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string Hex(std::string_view bytes) {
    return WireInspector::ToHex(AsBytes(bytes));
}

// What one enter record shows.
struct AOIShow {
    const framework::EntityLogicType* logic;
    const char* assetName;
    const char* group;
    std::any param;
};

// Each Logic type gets one function-local static, so the returned pointer stays valid after the
// call and repeated shows pass the same object.
template <class Logic>
const framework::EntityLogicType* LogicOf() {
    static const framework::EntityLogicType type = framework::EntityLogicType::Of<Logic>();
    return &type;
}

// The position of the enter and its record, decoded before the look is chosen.
template <class Param>
Param Decoded(const ptm::EnterAOI& aoi) {
    // Property is dereferenced right after construction, so a Param type used here has to create
    // its record in its constructor.
    Param param(MsgHelper::ToVector3(aoi.pos()));
    param.Property->UpdateData(aoi.propnum(), AsBytes(aoi.properties()));
    return param;
}

AOIShow PawnShow(const ptm::EnterAOI& aoi) {
    return {LogicOf<PawnEntity>(), "Role", Constant::EntityGroup::Pawn,
            Decoded<PawnEntity::PawnInitParam>(aoi)};
}

AOIShow BombShow(const ptm::EnterAOI& aoi) {
    return {LogicOf<BombEntity>(), "Bomb", Constant::EntityGroup::Boom,
            Decoded<BombEntity::InitParam>(aoi)};
}

AOIShow BlockShow(const ptm::EnterAOI& aoi) {
    auto param = Decoded<BlockEntity::InitParam>(aoi);
    // The asset depends on the decoded record: type 0 shows BlockA and every other value shows
    // BlockB.
    const char* asset = param.Property->BlockType == 0 ? "BlockA" : "BlockB";
    return {LogicOf<BlockEntity>(), asset, Constant::EntityGroup::Block, std::move(param)};
}

AOIShow PropShow(const ptm::EnterAOI& aoi) {
    auto param = Decoded<PropEntity::InitParam>(aoi);
    const std::int32_t type = param.Property->PropType;
    // 3 gives PropCount and 2 gives PropPower; any other value, including one not known here,
    // falls through to PropSpeed.
    const char* asset = type == 3 ? "PropCount" : type == 2 ? "PropPower" : "PropSpeed";
    return {LogicOf<PropEntity>(), asset, Constant::EntityGroup::Prop, std::move(param)};
}

struct AOIType {
    std::string_view entityType;
    AOIShow (*show)(const ptm::EnterAOI&);
};

// An entity type needs a row here to be shown. AddAOIEntity compares the strings exactly, and a
// type without a row is logged and ignored.
constexpr AOIType kTypes[] = {
    {EntityRecords::Player, &PawnShow},
    {EntityRecords::Bomb, &BombShow},
    {EntityRecords::Block, &BlockShow},
    {EntityRecords::Prop, &PropShow},
};

}  // namespace

EntityAOIMgr::EntityAOIMgr(framework::EventPool& events, framework::EntityManager& entities)
    : events_(events), entities_(entities) {
    InitEvents();
}

void EntityAOIMgr::InitEvents() {
    // The handlers capture this, so the subscriptions must not outlive the manager.
    eventHelper = std::make_unique<EventHelper>(events_);
    eventHelper->Subscribe(ptm::Cmd_MoveUpdate,
                           [this](void* sender, const auto& e) { OnEntityPosUpdate(sender, e); });
    eventHelper->Subscribe(ptm::Cmd_EntityAOIS,
                           [this](void* sender, const auto& e) { OnEntityAOIs(sender, e); });
    eventHelper->Subscribe(ptm::Cmd_PropsSyncClient,
                           [this](void* sender, const auto& e) { OnEntityPropsSync(sender, e); });
    // Syncs held for a loading show go to the entity once shown, or with a show that failed.
    eventHelper->Subscribe(framework::ShowEntitySuccessEventArgs::EventId,
                           [this](void*, const framework::GameEventArgs&) { SettleQueued(); });
    eventHelper->Subscribe(framework::ShowEntityFailureEventArgs::EventId,
                           [this](void*, const framework::GameEventArgs&) { SettleQueued(); });
}

void EntityAOIMgr::OnEntityAOIs(void*, const framework::GameEventArgs& e) {
    const auto* message = EventHelper::GetUserData<ptm::EntityAOIS>(e);
    if (message == nullptr) {
        return;
    }
    // A protobuf map does not keep the order in which its entries were sent, so the raw body is
    // preferred when the event carries one. Order decides the outcome: a leave followed by an
    // enter for the same server id ends with the entity shown, the reverse ends with it hidden.
    const auto* args = dynamic_cast<const EventArgs*>(&e);
    if (args != nullptr && !args->WireBody.empty()) {
        ApplyEncoded(args->WireBody);
        return;
    }
    // Without the received bytes the order is lost: apply by key.
    std::vector<std::pair<std::int32_t, const std::string*>> records;
    for (const auto& [key, value] : message->data()) {
        records.emplace_back(key, &value);
    }
    // Map keys are unique, so the sort never has to compare the pointers and the result is the
    // same on each run. The pointers refer into the message, which is still alive during this
    // call.
    std::sort(records.begin(), records.end());
    for (const auto& [key, value] : records) {
        ApplyRecord(*value);
    }
}

void EntityAOIMgr::ApplyEncoded(std::string_view body) {
    std::string error;
    // Each record takes effect as soon as it is handed over, so an error further on does not undo
    // the ones before it.
    if (!AOIEntries::ForEach(
            body, [this](std::string_view value) { ApplyRecord(value); }, error)) {
        spdlog::warn("EntityAOIMgr: {}; the rest of the message is dropped", error);
    }
}

void EntityAOIMgr::ApplyRecord(std::string_view value) {
    if (value.empty()) {
        spdlog::warn("EntityAOIMgr: an AOI record without its flag byte is skipped");
        return;
    }
    ptm::EnterAOI aoiData;
    // The first byte is the enter or leave flag and the remainder is the encoded EnterAOI: of a
    // 21-byte value, 20 bytes are parsed. The empty check above keeps substr(1) and value[0] in
    // range.
    const std::string_view rest = value.substr(1);
    if (!aoiData.ParseFromArray(rest.data(), static_cast<int>(rest.size()))) {
        spdlog::warn("EntityAOIMgr: an AOI record does not decode and is skipped: {}", Hex(value));
        return;
    }
    // Going through uint8_t keeps a byte above 127 from being logged as a negative number. Any
    // non-zero flag counts as an enter.
    const int flag = static_cast<std::uint8_t>(value[0]);
    const std::int32_t local = flag != 0 ? AddAOIEntity(aoiData) : RemoveAOIEntity(aoiData);
    // The check comes first so that the hex text is built only when it will be logged, not for
    // every record.
    if (spdlog::should_log(spdlog::level::debug)) {
        spdlog::debug("EntityAOIMgr: flag {} type {} server id {} local id {} hex {}", flag,
                      aoiData.entitytype(), aoiData.entityid(), local, Hex(value));
    }
}

std::int32_t EntityAOIMgr::AddAOIEntity(const ptm::EnterAOI& aoiData) {
    const auto type = std::find_if(std::begin(kTypes), std::end(kTypes), [&](const AOIType& t) {
        return t.entityType == aoiData.entitytype();
    });
    if (type == std::end(kTypes)) {
        spdlog::warn("EntityAOIMgr: entity {} has the unknown type '{}'; nothing is shown",
                     aoiData.entityid(), aoiData.entitytype());
        return 0;
    }
    // The local player's pawn is the game procedure's to show.
    if (type->entityType == EntityRecords::Player &&
        aoiData.entityid() == PlayerData::Instance().EntityId) {
        return 0;
    }
    // An enter for an id still mapped would orphan the entity shown for it.
    if (EntityIDMap::GetID(aoiData.entityid()) != 0) {
        spdlog::debug("EntityAOIMgr: entity {} entered again; its old entity is hidden",
                      aoiData.entityid());
        // This also drops the syncs queued for the old local id. If server id 900 was mapped to
        // local 7, then 7 is hidden and forgotten, and the show below gets a new id such as 12.
        RemoveAOIEntity(aoiData);
    }
    AOIShow show = type->show(aoiData);
    // The id is mapped before the show is requested, so that a sync arriving while the asset loads
    // can find the local id and queue, and a leave can cancel the show.
    const std::int32_t local = EntityIDMap::GetNewID(aoiData.entityid());
    entities_.ShowEntity(local, *show.logic, AssetUtility::GetEntityAsset(show.assetName),
                         show.group, framework::ResourceManager::kDefaultPriority,
                         std::move(show.param));
    return local;
}

std::int32_t EntityAOIMgr::RemoveAOIEntity(const ptm::EnterAOI& aoiData) {
    // The local id has to be read before HideEntity, which erases the mapping; afterwards the
    // lookup would give 0. For an unmapped server id nothing happens and 0 is returned.
    const std::int32_t local = EntityIDMap::GetID(aoiData.entityid());
    if (local != 0) {
        Forget(local);
    }
    EntityIDMap::HideEntity(entities_, aoiData.entityid());
    return local;
}

void EntityAOIMgr::DropRemoteEntities(std::uint64_t keepServerId) {
    // The ids are collected first because HideEntity erases from idSCMap, which would invalidate
    // the iterator of a loop running over that map.
    std::vector<std::uint64_t> serverIds;
    for (const auto& [serverId, local] : EntityIDMap::idSCMap) {
        if (serverId != keepServerId) {
            serverIds.push_back(serverId);
        }
    }
    for (const std::uint64_t serverId : serverIds) {
        EntityIDMap::HideEntity(entities_, serverId);
    }
    // If keepServerId is unmapped, kept is 0. Local ids start at 1, so no queue matches it and all
    // of them are erased.
    const std::int32_t kept = EntityIDMap::GetID(keepServerId);
    std::erase_if(queuedSyncs, [kept](const auto& entry) { return entry.first != kept; });
}

void EntityAOIMgr::OnEntityPropsSync(void*, const framework::GameEventArgs& e) {
    const auto* m = EventHelper::GetUserData<ptm::PropsSyncClient>(e);
    if (m == nullptr) {
        return;
    }
    const std::uint64_t playerId = PlayerData::Instance().EntityId;
    framework::Entity* entity = EntityIDMap::GetEntity(entities_, m->entityid());
    if (entity != nullptr) {
        // The entity can already be shown while its backlog still waits for the success event. The
        // new sync then joins the end and the whole queue is applied at once, so with A and B
        // waiting and C arriving the order stays A, B, C.
        if (queuedSyncs.contains(entity->Id())) {
            Queue(entity->Id(), m->num(), m->data());
            ApplyQueued(*entity);
        } else {
            ApplySync(*entity, m->num(), m->data());
        }
        return;
    }
    // Until the local player's pawn is shown, its syncs go straight into the PlayerData record.
    // This test precedes the loading test, so they are never queued.
    if (m->entityid() == playerId) {
        PlayerData::Instance().Propertys.UpdateData(m->num(), AsBytes(m->data()));
        return;
    }
    // Only a show still in progress is worth waiting for. A sync for an unmapped id, or for one
    // neither shown nor loading, is logged and dropped.
    const std::int32_t local = EntityIDMap::GetID(m->entityid());
    if (local != 0 && entities_.IsLoadingEntity(local)) {
        Queue(local, m->num(), m->data());
        return;
    }
    spdlog::error("entity is null ");
}

void EntityAOIMgr::ApplySync(framework::Entity& entity, std::uint32_t num, std::string_view data) {
    // A logic that does not implement IPropertyUpdater makes the cast null, and its sync is
    // dropped with a debug message.
    auto* updater = dynamic_cast<IPropertyUpdater*>(entity.Logic());
    if (updater == nullptr) {
        spdlog::debug("EntityAOIMgr: {} {} takes no property syncs; ignored", entity.LogicName(),
                      entity.Id());
        return;
    }
    updater->UpdateProps(num, AsBytes(data));
}

void EntityAOIMgr::Queue(std::int32_t entityId, std::uint32_t num, std::string data) {
    std::deque<QueuedSync>& queue = queuedSyncs[entityId];
    // The limit is enforced before the push, so a queue never exceeds it: with 64 waiting, the
    // oldest leaves and the new one brings the count back to 64.
    if (queue.size() >= MaxQueuedSyncs) {
        spdlog::warn(
            "EntityAOIMgr: entity {} has {} syncs waiting for its show; the oldest "
            "is dropped",
            entityId, queue.size());
        queue.pop_front();
    }
    queue.push_back(QueuedSync{num, std::move(data)});
}

void EntityAOIMgr::ApplyQueued(framework::Entity& entity) {
    const auto it = queuedSyncs.find(entity.Id());
    if (it == queuedSyncs.end()) {
        return;
    }
    // The queue is moved out and its entry erased before anything is applied. An updater that
    // leads back into queuedSyncs therefore cannot disturb this loop, and the entity no longer
    // counts as having a backlog.
    const std::deque<QueuedSync> queue = std::move(it->second);
    queuedSyncs.erase(it);
    for (const QueuedSync& sync : queue) {
        ApplySync(entity, sync.num, sync.data);
    }
}

// The event does not say which queue to settle, as its arguments are not passed on; every queue
// whose show is no longer loading is handled. One event may thus settle several entities, and a
// later event for one of them finds nothing left to do.
void EntityAOIMgr::SettleQueued() {
    // Ids are gathered first because both ApplyQueued and Forget erase from the map being walked.
    std::vector<std::int32_t> settled;
    for (const auto& [id, queue] : queuedSyncs) {
        if (!entities_.IsLoadingEntity(id)) {
            settled.push_back(id);
        }
    }
    for (const std::int32_t id : settled) {
        if (framework::Entity* entity = entities_.GetEntity(id)) {
            ApplyQueued(*entity);
        } else {
            Forget(id);
        }
    }
}

std::size_t EntityAOIMgr::QueuedSyncs(std::int32_t entityId) const {
    const auto it = queuedSyncs.find(entityId);
    return it == queuedSyncs.end() ? 0 : it->second.size();
}

void EntityAOIMgr::OnEntityPosUpdate(void*, const framework::GameEventArgs& e) {
    const auto* u = EventHelper::GetUserData<ptm::MoveUpdate>(e);
    if (u == nullptr) {
        return;
    }
    // Unlike a property sync, a move for an entity that is not shown yet is dropped, not queued.
    framework::Entity* entity = EntityIDMap::GetEntity(entities_, u->entityid());
    if (entity == nullptr) {
        return;
    }
    auto* pawn = dynamic_cast<PawnEntity*>(entity->Logic());
    if (pawn != nullptr && pawn->MoveComp() != nullptr) {
        pawn->MoveComp()->UpdateProxyMoveData(*u);
    } else {
        spdlog::debug("EntityAOIMgr: {} {} takes no moves; ignored", entity->LogicName(),
                      entity->Id());
    }
}
