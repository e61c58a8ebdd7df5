/*
 * Plays pawns that have no client behind them, through the same view, pawn and bomb calls that
 * move, freeze, relive and blow up the rest. Add gives a bot an account, a player and a Mind keyed
 * by entity id; the public Think then advances each Mind in turn. One turn either continues the
 * walk under way or, once the bot stands on its target, picks the next action: flee a blast, touch
 * a frozen pawn, bomb a block or wander. The Mind is what links one turn to the next, so an action
 * that needs time is stored there and resumed.
 */
#include "server/bots.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/world/rules/pawn_path.h"
#include "ptm/game.pb.h"
#include "server/wire_helpers.h"

namespace {

using WireHelpers::SetVector;

constexpr auto kReliveDelay = std::chrono::seconds(3);
// How far a bot looks for a cell that no bomb can reach.
constexpr int kEscapeSteps = 8;
// Movement has no diagonals. The order also breaks ties in StepToSafety: of two equally near safe
// cells, the one found first wins.
constexpr Cell kSteps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

}  // namespace

// A missing account ends the loop, but bots entered before it stay. A refused name does not stop a
// bot: it enters with its name still empty.
void Bots::Add(std::uint32_t count) {
    const Clock::time_point now = Clock::now();
    for (std::uint32_t i = 1; i <= count; ++i) {
        std::optional<Account> account =
            store_.FindOrCreate(std::string(kDevicePrefix) + std::to_string(i));
        if (!account) {
            spdlog::error("bots: no account for bot {}", i);
            return;
        }
        if (account->Name.empty()) {
            const std::string name = "Bot" + std::to_string(i);
            if (store_.SetName(account->DBID, name) == AccountStore::NameResult::Ok) {
                account->Name = name;
            }
        }
        Player& bot = view_.Create(0, std::move(*account));
        pawns_.ApplyAccountRole(bot);
        view_.Enter(bot, now);
        Mind& mind = minds_[bot.entityId];
        // Both stamps start at now, because a default one would make the first reported timestamp
        // span the clock's whole running time.
        mind.lastStep = now;
        mind.lastReport = now;
    }
}

// Find's result is dereferenced unchecked, so a player must stay in the view as long as its Mind
// is in the map.
void Bots::Think(Clock::time_point now) {
    for (auto& [id, mind] : minds_) {
        Think(*view_.Find(id), mind, now);
    }
}

// The start is seeded as visited, so it is never the answer. If (1,0) is the one walkable
// neighbour of (0,0) and in danger, while (2,0) beyond it is safe, the second round finds (2,0)
// and returns (1,0), the cell to enter first.
std::optional<Cell> Bots::StepToSafety(Cell from) const {
    // Breadth first over walkable cells, remembering the first step of each path.
    std::unordered_map<std::int64_t, Cell> firstStep{{Things::CellKey(from), from}};
    std::vector<Cell> frontier{from};
    for (int depth = 0; depth < kEscapeSteps && !frontier.empty(); ++depth) {
        std::vector<Cell> next;
        for (const Cell& cell : frontier) {
            for (const Cell& step : kSteps) {
                const Cell to{cell.X + step.X, cell.Y + step.Y};
                if (!things_.Walkable(to) || firstStep.contains(Things::CellKey(to))) {
                    continue;
                }
                const Cell first = depth == 0 ? to : firstStep.at(Things::CellKey(cell));
                if (!bombs_.InDanger(to)) {
                    return first;
                }
                firstStep.emplace(Things::CellKey(to), first);
                next.push_back(to);
            }
        }
        frontier = std::move(next);
    }
    return std::nullopt;
}

void Bots::Think(Player& bot, Mind& mind, Clock::time_point now) {
    // The cap keeps a late turn from becoming a leap: after a one second stall a bot of speed 5
    // moves 1 unit, not 5.
    const float seconds = std::min(0.2f, std::chrono::duration<float>(now - mind.lastStep).count());
    mind.lastStep = now;
    if (bot.state == PawnState::Dead) {
        // A default reliveAt means the death has not been noticed yet. The first turn sets the
        // time, and a later one relives the bot and resets the Mind, which also readies this test
        // for the next death.
        if (mind.reliveAt == Clock::time_point()) {
            mind.reliveAt = now + kReliveDelay;
        } else if (now >= mind.reliveAt) {
            mind = Mind{};
            mind.lastStep = now;
            mind.lastReport = now;
            pawns_.Relive(bot);
        }
        return;
    }
    if (bot.state == PawnState::Frozen) {
        mind.walking = false;
        return;
    }
    if (mind.walking) {
        const float tx = CellRules::CentreX(mind.target);
        const float tz = CellRules::CentreZ(mind.target);
        const float dx = tx - bot.x;
        const float dz = tz - bot.z;
        const float distance = std::hypot(dx, dz);
        const float travel = bot.speed * seconds;
        const bool arrived = distance <= travel;
        // The share of the remaining way covered this turn: with 2 units left and 0.5 to travel, t
        // is 0.25. A distance of 0 takes 1 and so avoids the division.
        const float t = arrived || distance <= 0 ? 1.0f : travel / distance;
        const float x = bot.x + dx * t;
        const float z = bot.z + dz * t;
        // A block stood up again on the way: think again from here.
        if (!PawnPath::Clear(bot.x, bot.z, x, z,
                             [this](Cell cell) { return things_.StandingBlockAt(cell); })) {
            mind.walking = false;
            return;
        }
        view_.Relocate(bot, x, z);
        // With dx first, 0 degrees faces +Z and 90 faces +X. Adding 360 before the remainder turns
        // the -90 of -X into 270.
        const float yaw = std::fmod(std::atan2(dx, dz) * 57.29578f + 360.0f, 360.0f);
        bot.rotaY = yaw;
        ptm::MoveUpdate update;
        update.set_entityid(bot.entityId);
        SetVector(update.mutable_pos(), bot.x, 0, bot.z);
        SetVector(update.mutable_rota(), 0, yaw, 0);
        update.set_stoped(arrived);
        update.set_timestamp(std::chrono::duration<float>(now - mind.lastReport).count());
        mind.lastReport = now;
        if (!arrived && distance > 0) {
            SetVector(update.mutable_velocity(), dx / distance * bot.speed, 0,
                      dz / distance * bot.speed);
        } else {
            // Touching the field marks it present with zero components, so a stopped bot still
            // sends a velocity.
            update.mutable_velocity();
        }
        relay_.RelayMove(bot, update);
        if (!arrived) {
            return;
        }
        mind.walking = false;
    }
    const Cell here = CellRules::CellOf(bot.x, bot.z);
    const auto walkTo = [&](Cell to) {
        mind.previous = here;
        mind.target = to;
        mind.walking = true;
    };
    if (bombs_.InDanger(here)) {
        if (const std::optional<Cell> step = StepToSafety(here)) {
            walkTo(*step);
        }
        return;
    }
    if (Player* frozen = view_.NearestPawn(bot, Pawns::kTouchReach, PawnState::Frozen)) {
        pawns_.TouchShield(bot, *frozen);
    }
    std::vector<Cell> open;
    bool besideBlock = false;
    for (const Cell& step : kSteps) {
        const Cell to{here.X + step.X, here.Y + step.Y};
        const std::uint64_t block = things_.On(ThingKind::Block, to);
        besideBlock = besideBlock || (block != 0 && things_.StandingBlockAt(to) &&
                                      things_.At(block).blockType != 0);
        if (things_.Walkable(to) && !bombs_.InDanger(to)) {
            open.push_back(to);
        }
    }
    // Drop comes last because it acts: it is tried only with a block worth bombing beside the bot
    // and a free cell to leave by.
    if (besideBlock && !open.empty() && bombs_.Drop(bot, now)) {
        if (const std::optional<Cell> step = StepToSafety(here)) {
            walkTo(*step);
        }
        return;
    }
    // Leaving out the cell it came from stops the bot pacing between two cells. In a dead end that
    // cell is the sole choice and stays.
    if (open.size() > 1) {
        std::erase(open, mind.previous);
    }
    if (!open.empty()) {
        walkTo(open[std::uniform_int_distribution<std::size_t>(0, open.size() - 1)(random_)]);
    }
}
