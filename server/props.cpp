/*
 * Handles a request to take a prop: it must exist, lie within reach, and the pawn must be in the
 * Normal state. The prop is then removed from the world, one value of the taker rises by a step up
 * to its role's maximum, and a change is broadcast.
 */
#include "server/props.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "ptm/game.pb.h"
#include "server/property_writer.h"

namespace {
// Centre-to-centre distance, with room for the latency of the requester's view.
constexpr float kTakeReach = 1.5f;
constexpr float kSpeedStep = 0.5f;
}  // namespace

void Props::OnTakeProp(Player& player, const google::protobuf::Message& msg) {
    const auto* req = google::protobuf::DynamicCastToGenerated<ptm::TakePropReq>(&msg);
    const Thing* prop = req != nullptr ? things_.Find(req->propentityid()) : nullptr;
    if (prop == nullptr || prop->kind != ThingKind::Prop || !player.inWorld ||
        player.state != PawnState::Normal ||
        std::hypot(CellRules::CentreX(prop->cell) - player.x,
                   CellRules::CentreZ(prop->cell) - player.z) > kTakeReach) {
        spdlog::debug("entity {}: prop refused", player.entityId);
        return;
    }
    const RoleCfg* role = roles_.GetItem(static_cast<std::int32_t>(player.account.RoleID));
    // Copied first, since prop may no longer be valid once the thing is removed.
    const std::uint32_t propType = prop->propType;
    // The prop is used up even if the role is unknown or the value is already at its maximum.
    relay_.HideThing(*things_.Remove(prop->entityId));
    if (role == nullptr) {
        return;
    }
    PropertyWriter writer;
    if (propType == kPropSpeed) {
        const float speed = std::min(player.speed + kSpeedStep, static_cast<float>(role->MaxSpeed));
        // At 4.8 with a maximum of 5 the speed becomes 5. A pawn at or above the maximum keeps its
        // speed.
        if (speed > player.speed) {
            player.speed = speed;
            writer.AddFloat32("Speed", speed);
        }
    } else {
        // A type that is neither speed nor power raises the count.
        const bool power = propType == kPropPower;
        std::uint32_t& value = power ? player.power : player.count;
        const auto max =
            static_cast<std::uint32_t>(std::max(0, power ? role->MaxPower : role->MaxCount));
        if (value < max) {
            ++value;
            writer.AddUInt32(power ? "Power" : "Count", value);
        }
    }
    if (writer.Num() > 0) {
        relay_.BroadcastProps(player, writer);
    }
}
