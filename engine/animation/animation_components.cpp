/*
 * Registers how an Animator is filled from template JSON, with one reader for its controller and
 * one for its speed.
 */
#include "engine/animation/animation_components.h"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/animation/animator.h"
#include "engine/asset/component_registry.h"
#include "engine/asset/component_type_builder.h"

namespace engine {

void RegisterAnimationComponents(ComponentRegistry& registry) {
    registry.Register<Animator>("Animator")
        .Field("controller",
               [](Animator& a, const nlohmann::json& j) {
                   std::string error;
                   auto controller = ParseAnimatorController(j, error);
                   // A failed parse gives a null controller and puts the reason in error. Throwing
                   // before SetController leaves the Animator's current controller in place.
                   if (!controller)
                       throw FieldError(error);
                   a.SetController(std::move(controller));
               })
        .Field("speed", [](Animator& a, const nlohmann::json& j) {
            a.SetSpeed(FieldReader<float>::Read(j));
        });
}

}  // namespace engine
