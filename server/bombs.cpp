#include "server/bombs.h"

#include <algorithm>
#include <deque>

#include "engine/core/log.h"
#include "game/world/rules/blast_walk.h"
#include "server/property_writer.h"

Bombs::Bombs(const WorldSettings& settings, Sessions& sessions, Things& things, PawnView& view,
             Relay& relay, Pawns& pawns, std::mt19937& random)
    : settings_(settings),
      sessions_(sessions),
      things_(things),
      view_(view),
      relay_(relay),
      pawns_(pawns),
      random_(random) {}

void Bombs::OnDropBoom(Player& player, Clock::time_point now) {
    if (!player.inWorld) {
        sessions_.Close(player.session, "bomb before entering the world");
        return;
    }
    if (!Drop(player, now)) {
        spdlog::debug("entity {}: bomb refused", player.entityId);
    }
}

bool Bombs::Drop(Player& player, Clock::time_point now) {
    const Cell cell = CellRules::CellOf(player.x, player.z);
    if (player.state != PawnState::Normal || player.liveBombs >= player.count ||
        !things_.Walkable(cell)) {
        return false;
    }
    Thing bomb;
    bomb.kind = ThingKind::Bomb;
    bomb.cell = cell;
    bomb.power = player.power;
    bomb.owner = player.entityId;
    bomb.fuseAt = now + settings_.fuse;
    relay_.ShowThing(things_.Add(bomb));
    ++player.liveBombs;
    return true;
}

void Bombs::Explode(std::uint64_t bombId, Clock::time_point now) {
    std::deque<std::uint64_t> pending{bombId};
    while (!pending.empty()) {
        const Thing* found = things_.Find(pending.front());
        pending.pop_front();
        if (found == nullptr || found->kind != ThingKind::Bomb) {
            continue;
        }
        const Thing bomb = *things_.Remove(found->entityId);
        // The leave record goes first: the client draws the blast from its grid when the
        // bomb leaves, before it hears which blocks fell.
        relay_.HideThing(bomb);
        if (Player* owner = view_.Find(bomb.owner); owner != nullptr && owner->liveBombs > 0) {
            --owner->liveBombs;
        }
        const BlastWalk::Result blast = BlastWalk::Walk(
            bomb.cell, static_cast<std::int32_t>(bomb.power),
            [this](Cell cell) { return !things_.InMap(cell) || things_.StandingBlockAt(cell); });
        for (const Cell& cell : blast.stoppedAt) {
            if (const std::uint64_t block = things_.On(ThingKind::Block, cell); block != 0) {
                Thing& thing = things_.At(block);
                if (thing.blockType != 0) {
                    DestroyBlock(thing, now);
                }
            }
        }
        for (const Cell& cell : blast.cells) {
            if (const std::uint64_t other = things_.On(ThingKind::Bomb, cell); other != 0) {
                pending.push_back(other);
            }
            for (const std::uint64_t id : view_.PawnsOn(cell)) {
                if (Player& pawn = *view_.Find(id); pawn.state == PawnState::Normal) {
                    pawns_.Freeze(pawn, now);
                }
            }
        }
    }
}

void Bombs::DestroyBlock(Thing& block, Clock::time_point now) {
    block.destroyed = true;
    block.respawnAt = now + settings_.blockRespawn;
    destroyedBlocks_.push_back(block.entityId);
    PropertyWriter writer;
    writer.AddUInt32("State", 1);
    relay_.BroadcastThing(block, writer);
    if (std::bernoulli_distribution(settings_.propDropChance)(random_) &&
        things_.On(ThingKind::Prop, block.cell) == 0) {
        Thing prop;
        prop.kind = ThingKind::Prop;
        prop.cell = block.cell;
        prop.propType =
            std::uniform_int_distribution<std::uint32_t>(kPropSpeed, kPropCount)(random_);
        relay_.ShowThing(things_.Add(prop));
    }
}

void Bombs::ExplodeDue(Clock::time_point now) {
    std::vector<std::uint64_t> due;
    for (const auto& [key, id] : things_.Bombs()) {
        if (things_.At(id).fuseAt <= now) {
            due.push_back(id);
        }
    }
    std::sort(due.begin(), due.end());
    for (const std::uint64_t id : due) {
        Explode(id, now);
    }
}

void Bombs::RaiseBlocks(Clock::time_point now) {
    std::erase_if(destroyedBlocks_, [&](std::uint64_t id) {
        Thing& block = things_.At(id);
        if (block.respawnAt > now || !view_.PawnsOn(block.cell).empty() ||
            things_.On(ThingKind::Bomb, block.cell) != 0 ||
            things_.On(ThingKind::Prop, block.cell) != 0) {
            return false;
        }
        block.destroyed = false;
        PropertyWriter writer;
        writer.AddUInt32("State", 0);
        relay_.BroadcastThing(block, writer);
        return true;
    });
}

bool Bombs::InDanger(Cell cell) const {
    for (const auto& [key, id] : things_.Bombs()) {
        const Thing& bomb = things_.At(id);
        const auto reach = static_cast<std::int32_t>(bomb.power);
        if ((bomb.cell.X == cell.X && std::abs(bomb.cell.Y - cell.Y) <= reach) ||
            (bomb.cell.Y == cell.Y && std::abs(bomb.cell.X - cell.X) <= reach)) {
            return true;
        }
    }
    return false;
}
