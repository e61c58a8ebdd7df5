/*
 * Checks skill and detonation requests against the player's state, then applies them through the
 * world's other parts. OnUseSkill picks the skill from the role, starts the cooldown, carries out
 * the effect and tells the owner and watchers. For darts it also records origin, direction and end
 * time in the player, and OnDetonateBoom later decides from those three whether the named bomb
 * could have been hit.
 */
#include "server/skills.h"

#include "engine/core/log.h"
#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "ptm/game.pb.h"
#include "server/wire_helpers.h"

namespace {

using google::protobuf::DynamicCastToGenerated;
using google::protobuf::Message;
using WireHelpers::SetVector;

constexpr auto kSkillCooldown = std::chrono::seconds(15);
// Darts fly 50 units and are gone after 10 s on every client.
constexpr auto kDartLife = std::chrono::seconds(10);
constexpr std::int32_t kDartCells = 50;
// Centre-to-centre distance, with room for the latency of the requester's view.
constexpr float kHatReach = 6.0f;
constexpr std::int32_t kTeleportCells = 3;

// These values are compared directly with the account's RoleID, so they must match the ids in the
// role table.
enum RoleSkill : std::uint32_t { kInvisible = 2, kHat = 3, kTeleport = 4, kDarts = 5 };

// The grid direction of a yaw in degrees, as the client snaps a thrown dart.
Cell StepOfYaw(float y) {
    // The quarter around 0 straddles the wrap at 360 and so needs two ranges: 20 and 350 both give
    // {0, 1}, while 90 gives {1, 0}.
    if ((y >= 0 && y <= 45) || (y > 315 && y <= 360)) {
        return {0, 1};
    }
    if (y > 45 && y <= 135) {
        return {1, 0};
    }
    if (y > 135 && y <= 225) {
        return {0, -1};
    }
    return {-1, 0};
}

}  // namespace

void Skills::OnDetonateBoom(Player& player, const Message& msg, Clock::time_point now) {
    const auto* req = DynamicCastToGenerated<ptm::DetonateBoomReq>(&msg);
    const Thing* bomb = req != nullptr ? things_.Find(req->boomentityid()) : nullptr;
    if (bomb == nullptr || bomb->kind != ThingKind::Bomb) {
        spdlog::debug("entity {}: detonation of an unknown bomb", player.entityId);
        return;
    }
    // Only the requester's own darts, still in flight, on the line they were thrown along.
    const Cell at = bomb->cell;
    const Cell rel{at.X - player.dartsFrom.X, at.Y - player.dartsFrom.Y};
    // The dot product counts cells along the throw and the cross product is 0 only on its line.
    // For darts from (10, 4) with step {0, 1}, a bomb at (10, 9) gives along 5 and cross 0, a hit;
    // one at (12, 9) gives cross 2, off the line; one at (10, 2) gives along -2, behind the
    // thrower.
    const std::int32_t along = rel.X * player.dartsStep.X + rel.Y * player.dartsStep.Y;
    const bool onLine = rel.X * player.dartsStep.Y - rel.Y * player.dartsStep.X == 0;
    if (!player.inWorld || now >= player.dartsUntil || !onLine || along < 0 || along > kDartCells) {
        WarnRefused(player,
                    "entity {}: detonation of bomb {} refused, no darts of its own could hit it",
                    player.entityId, bomb->entityId);
        return;
    }
    player.refusingRequests = false;
    bombs_.Explode(bomb->entityId, now);
}

void Skills::OnUseSkill(Player& player, const Message& msg, Clock::time_point now) {
    const auto* req = DynamicCastToGenerated<ptm::UseSkillReq>(&msg);
    // The cast gives null for another message type, so it is tested before direction() is read.
    // The finite check keeps NaN out of StepOfYaw, where it would match no range and fall through
    // to {-1, 0}.
    if (req == nullptr || !player.inWorld || player.state != PawnState::Normal ||
        !WireHelpers::Finite(req->direction())) {
        WarnRefused(player, "entity {}: skill refused, the pawn cannot use it now",
                    player.entityId);
        return;
    }
    if (now < player.skillReadyAt) {
        WarnRefused(player, "entity {}: skill refused, still cooling down", player.entityId);
        return;
    }
    const std::uint32_t skill = player.account.RoleID;
    if (skill < kInvisible || skill > kDarts) {
        WarnRefused(player, "entity {}: role {} has no skill", player.entityId, skill);
        return;
    }
    player.refusingRequests = false;
    // Charged before the effect is known: a hat with nobody in reach or a teleport with nowhere to
    // land still costs the full cooldown.
    player.skillReadyAt = now + kSkillCooldown;
    ptm::UseSkillResp resp;
    resp.set_spellerentityid(player.entityId);
    *resp.mutable_direction() = req->direction();
    // Touching the field makes it present in every response, at zero unless a branch below fills
    // it.
    resp.mutable_targetpos();
    const Cell here = CellRules::CellOf(player.x, player.z);
    const Cell step = StepOfYaw(req->direction().y());
    Player* hatTarget = nullptr;
    // kInvisible has no branch here; for that skill the response itself is all that is sent.
    if (skill == kHat) {
        hatTarget = view_.NearestPawn(player, kHatReach, PawnState::Normal);
        if (hatTarget != nullptr) {
            resp.set_targetentityid(hatTarget->entityId);
        }
    } else if (skill == kTeleport) {
        // Tries the farthest cell first and does not look at those in between, so a block can be
        // jumped over. From (5, 5) with step {1, 0} it tries (8, 5), (7, 5), then (6, 5); if none
        // is walkable the pawn stays where it is.
        for (std::int32_t k = kTeleportCells; k >= 1; --k) {
            const Cell cell{here.X + step.X * k, here.Y + step.Y * k};
            if (things_.Walkable(cell)) {
                const float x = CellRules::CentreX(cell);
                const float z = CellRules::CentreZ(cell);
                SetVector(resp.mutable_targetpos(), x, 0, z);
                view_.Relocate(player, x, z);
                player.moveLimit.Reset(player.speed);
                break;
            }
        }
    } else if (skill == kDarts) {
        SetVector(resp.mutable_targetpos(), player.x, 0, player.z);
        player.dartsFrom = here;
        player.dartsStep = step;
        player.dartsUntil = now + kDartLife;
    }
    const std::vector<std::uint8_t> frame = WireHelpers::Frame(ptm::Cmd_UseSkillResp, resp);
    sessions_.SendFrame(player.session, frame);
    // Comes after any Relocate above, so player.cell is read once the teleport is done.
    relay_.SendToWatchers(player.cell, player.entityId, frame);
    // The hat is thrown before the target shows its shield.
    if (hatTarget != nullptr) {
        pawns_.Freeze(*hatTarget, now);
    }
}
