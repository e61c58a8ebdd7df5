/*
 * Registers both movement components under the names templates use; SyncBuffer also exposes its
 * four tuning values as fields, while MoveComponent exposes none and gets its starting state from
 * Init.
 */
#include "game/network/client/movement_components.h"

#include "engine/asset/component_type_builder.h"
#include "game/network/client/move_component.h"
#include "game/network/client/sync_buffer.h"

void RegisterMovementComponents(engine::ComponentRegistry& registry) {
    registry.Register<SyncBuffer>("SyncBuffer")
        .Field("TargetLatency", &SyncBuffer::TargetLatency)
        .Field("ErrorCorrectionSpeed", &SyncBuffer::ErrorCorrectionSpeed)
        .Field("TimeCorrectionSpeed", &SyncBuffer::TimeCorrectionSpeed)
        .Field("DisableExtrapolation", &SyncBuffer::DisableExtrapolation);
    registry.Register<MoveComponent>("MoveComponent");
}
