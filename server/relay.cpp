/*
 * Queues pawn moves and turns other changes to pawns and things into messages for the players who
 * see the cell they happen in. moves_ holds the queue and moveOf_ maps an entity to its index
 * there, so the two must change together. RelayMove fills them, FlushMoves drains them, and
 * FlushMove sends one entry early when SendToWatchers has other news of the same pawn.
 */
#include "server/relay.h"

#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "server/aoi_record.h"
#include "server/property_writer.h"
#include "server/wire_helpers.h"

namespace {

std::vector<std::uint8_t> PropsFrame(std::uint64_t entityId, const PropertyWriter& writer) {
    ptm::PropsSyncClient sync;
    sync.set_entityid(entityId);
    sync.set_num(writer.Num());
    sync.set_data(writer.Data());
    return WireHelpers::Frame(ptm::Cmd_PropsSyncClient, sync);
}

}  // namespace

void Relay::SendToWatchers(int aoiCell, std::uint64_t except, std::span<const std::uint8_t> frame) {
    if (except != 0) {
        FlushMove(except);
    }
    view_.ForEachPlayerSeeing(
        aoiCell, except, [&](const Player& other) { sessions_.SendFrame(other.session, frame); });
}

void Relay::RelayMove(const Player& player, const ptm::MoveUpdate& update) {
    // The index stored is the one the push_back below fills, so the two must stay paired.
    const auto [it, fresh] = moveOf_.try_emplace(player.entityId, moves_.size());
    if (fresh) {
        moves_.push_back(update);
        return;
    }
    ptm::MoveUpdate& waiting = moves_[it->second];
    // Summed before the assignment overwrites the waiting timestamp: 0.05 waiting and 0.03
    // arriving go out as 0.08 with the second pose.
    const float time = waiting.timestamp() + update.timestamp();
    waiting = update;
    waiting.set_timestamp(time);
}

void Relay::FlushMoves() {
    for (const ptm::MoveUpdate& update : moves_) {
        // A pawn's move that already went out ahead of other news is left empty.
        if (update.entityid() != 0) {
            Send(update);
        }
    }
    moves_.clear();
    moveOf_.clear();
}

void Relay::FlushMove(std::uint64_t entityId) {
    const auto it = moveOf_.find(entityId);
    if (it == moveOf_.end()) {
        return;
    }
    ptm::MoveUpdate& waiting = moves_[it->second];
    // Only the index entry is erased. Removing the element from moves_ would shift the later ones
    // and make their indices in moveOf_ wrong. The pawn's next move in this tick gets a new
    // element at the back.
    moveOf_.erase(it);
    Send(waiting);
    waiting.set_entityid(0);
}

void Relay::Send(const ptm::MoveUpdate& update) {
    // A pawn gone from the world since is relayed to no one.
    const Player* player = view_.Find(update.entityid());
    if (player == nullptr || !player->inWorld) {
        return;
    }
    const std::vector<std::uint8_t> frame = WireHelpers::Frame(ptm::Cmd_MoveUpdate, update);
    view_.ForEachPlayerSeeing(player->cell, player->entityId, [&](const Player& other) {
        sessions_.SendFrame(other.session, frame);
    });
}

void Relay::BroadcastProps(const Player& player, const PropertyWriter& writer) {
    const std::vector<std::uint8_t> frame = PropsFrame(player.entityId, writer);
    sessions_.SendFrame(player.session, frame);
    // A pawn outside the world still has its owner told, but no watchers are looked up.
    if (player.inWorld) {
        SendToWatchers(player.cell, player.entityId, frame);
    }
}

void Relay::BroadcastThing(const Thing& thing, const PropertyWriter& writer) {
    SendToWatchers(thing.aoiCell, 0, PropsFrame(thing.entityId, writer));
}

void Relay::ShowThing(const Thing& thing) {
    SendAoiToWatchers(thing.aoiCell, {things_.EnterRecord(thing)});
}

void Relay::HideThing(const Thing& thing) {
    SendAoiToWatchers(thing.aoiCell, {AoiRecord::Leave(thing.entityId)});
}

void Relay::SendAoiToWatchers(int aoiCell, const std::vector<std::string>& records) {
    view_.ForEachPlayerSeeing(
        aoiCell, 0, [&](const Player& other) { sessions_.SendAoi(other.session, records); });
}
