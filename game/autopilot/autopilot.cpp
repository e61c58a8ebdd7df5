/*
 * Runs the local player once a frame through the HUD's controls. Step finds the player and the
 * HUD, counts changes of state and hands a normal pawn to Play, which reads the arena, asks the
 * planner and turns its decision into button presses and a stick direction. A bomb asked for is
 * held in pending_ between frames, so that the planner already sees it before the server's bomb
 * shows.
 */
#include "game/autopilot/autopilot.h"

#include <nlohmann/json.hpp>

#include "engine/ui/button.h"
#include "framework/automation/state_dump.h"
#include "game/autopilot/pawn_state.h"
#include "game/services/game_entry.h"
#include "game/services/player_data.h"
#include "game/ui/ui_game.h"
#include "game/world/entities/player_entity.h"
#include "game/world/map/map_block_data.h"

// system_ is declared last in the class, so it is built after the members that Step reads.
Autopilot::Autopilot(engine::Application& app, engine::Scene& scene,
                     framework::ScriptedStick& stick, std::uint64_t seed)
    : app_(app),
      scene_(scene),
      stick_(stick),
      seed_(seed),
      planner_(seed),
      system_(app, app.AddSystem(
                       engine::FrameStage::Update, engine::stage_order::kComponentUpdate - 10,
                       [this] { Step(); }, "autopilot")) {}

Autopilot::~Autopilot() {
    stick_.Release();
}

nlohmann::json Autopilot::DumpSection() const {
    nlohmann::json goal = nullptr;
    if (last_.goal) {
        // Two numbers in braces become a JSON array; the pairs below start with a string, so
        // together they become an object.
        goal = {last_.goal->X, last_.goal->Y};
    }
    return {{"seed", seed_},       {"intent", AutopilotPlanner::IntentName(last_.intent)},
            {"goal", goal},        {"bombs", bombs_},
            {"landed", landed_},   {"skills", skills_},
            {"relives", relives_}, {"freezes", freezes_},
            {"deaths", deaths_}};
}

void Autopilot::AddDumpSection(framework::StateDump& dump) const {
    dump.SetSection("autopilot", [this] { return DumpSection(); });
}

void Autopilot::Step() {
    PlayerEntity* player = GameEntry::Ready() ? PlayerData::Instance().Entity.Get() : nullptr;
    UIGame* hud = player != nullptr ? scene_.FindObjectOfType<UIGame>() : nullptr;
    if (player == nullptr || hud == nullptr) {
        Steer(std::nullopt);
        pending_.reset();
        return;
    }
    const std::uint32_t state = PlayerData::Instance().Propertys.State;
    // Counting on the change of state keeps a freeze of many frames at one.
    if (state != lastState_ && state == PawnState::kFrozen) {
        ++freezes_;
    }
    if (state != lastState_ && state == PawnState::kDead) {
        ++deaths_;
    }
    lastState_ = state;
    if (state == PawnState::kNormal) {
        Play(*player, *hud);
        return;
    }
    // Frozen or dead: nothing to steer; a dead player takes the relive the HUD offers.
    Steer(std::nullopt);
    pending_.reset();
    const double now = app_.time().TimeSinceStart();
    // Press stands last, so nothing is pressed before the spacing is over. lastRelivePress_ starts
    // at -2.0, so a press is allowed even at time 0; a refused press leaves it as it was, and the
    // next frame tries again.
    if (state == PawnState::kDead && now - lastRelivePress_ >= kRelivePressSpacing &&
        Press(hud->reliveBtn.Get())) {
        lastRelivePress_ = now;
        ++relives_;
    }
}

void Autopilot::Play(PlayerEntity& player, UIGame& hud) {
    const PlayerData& data = PlayerData::Instance();
    const double now = app_.time().TimeSinceStart();
    ArenaReading reading =
        ArenaReader::Read(MapBlockData::Current(), GameEntry::Entity(), data.EntityId);
    // The order matters: a bomb that has shown clears pending_ first, so it is not counted a
    // second time in canBomb below.
    if (pending_ && reading.arena.HasBomb(pending_->cell) && reading.ownBombs > 0) {
        ++landed_;
        pending_.reset();
    } else if (pending_ && now - pending_->since > kPendingBombSeconds) {
        pending_.reset();
    }
    if (pending_) {
        reading.arena.AddBomb(pending_->cell, pending_->power);
    }
    const engine::Vector3 p = player.GetTransform().Position();
    AutopilotPlanner::Pawn pawn;
    pawn.cell = CellRules::CellOf(p.x, p.z);
    pawn.power = static_cast<std::int32_t>(data.Propertys.Power);
    pawn.speed = data.Propertys.Speed;
    // With a Count of 2, one bomb on the grid and one pending make 2 < 2, so no third is asked
    // for.
    pawn.canBomb =
        reading.ownBombs + (pending_ ? 1 : 0) < static_cast<std::int32_t>(data.Propertys.Count);
    last_ = planner_.Decide(reading.arena, pawn);

    if (last_.dropBomb) {
        // The server drops the bomb on the cell it last heard of: stand at the centre first.
        if (!LaneSteering::AtCentre(p.x, p.z, pawn.cell)) {
            // No press yet: the planner is asked again next frame from the new position.
            Steer(LaneSteering::Toward(p.x, p.z, pawn.cell, reading.arena));
            return;
        }
        if (Press(hud.dropBoomBtn.Get())) {
            ++bombs_;
            pending_ = PendingBomb{pawn.cell, pawn.power, now};
        }
    }
    const bool hasSkill = player.Cfg != nullptr && !player.Cfg->Skill.empty();
    if (hasSkill && last_.intent != AutopilotPlanner::Intent::Flee && Press(hud.skillBtn.Get())) {
        ++skills_;
    }
    Steer(LaneSteering::Toward(p.x, p.z, last_.next.value_or(pawn.cell), reading.arena));
}

void Autopilot::Steer(const std::optional<LaneSteering::Direction>& direction) {
    if (direction) {
        stick_.Hold(direction->dx, direction->dz);
    } else if (stick_.Held()) {
        stick_.Release();
    }
}

bool Autopilot::Press(engine::Button* button) {
    if (button == nullptr || !button->GetGameObject().ActiveInHierarchy() ||
        !button->IsInteractable()) {
        return false;
    }
    button->Press();
    return true;
}
