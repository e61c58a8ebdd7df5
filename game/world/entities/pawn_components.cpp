/*
 * Registers AnimeComponent and PawnTrigger under the names that templates use for them, and gives
 * the animator state registry a factory that builds a fresh ActionDone on each call.
 */
#include "game/world/entities/pawn_components.h"

#include <memory>

#include "engine/animation/state_behaviour_registry.h"
#include "engine/asset/component_type_builder.h"
#include "game/world/entities/anime_component.h"
#include "game/world/entities/pawn_trigger.h"

void RegisterPawnComponents(engine::ComponentRegistry& registry) {
    registry.Register<AnimeComponent>("AnimeComponent");
    registry.Register<PawnTrigger>("PawnTrigger");
    engine::StateBehaviourRegistry::Instance().Register(
        "ActionDone", [] { return std::make_unique<ActionDone>(); });
}
