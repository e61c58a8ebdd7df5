/*
 * Registers the rigid body and the two collider types, with a reader for each JSON field. Each
 * reader parses its value and passes it to the component's setter, so a change to a live collider
 * also rebuilds its shape.
 */
#include "engine/physics/physics_components.h"

#include <nlohmann/json.hpp>

#include "engine/asset/component_registry.h"
#include "engine/asset/component_type_builder.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/rigid_body.h"

namespace engine {

namespace {

// The builder is typed by the concrete collider, so the shared fields are a template over T and
// are added to each type in turn.
template <class T>
void ColliderFields(ComponentTypeBuilder<T>& b) {
    b.Field("isTrigger",
            [](T& c, const nlohmann::json& j) { c.SetTrigger(FieldReader<bool>::Read(j)); });
    b.Field("center",
            [](T& c, const nlohmann::json& j) { c.SetCenter(FieldReader<Vector3>::Read(j)); });
}

}  // namespace

void RegisterPhysicsComponents(ComponentRegistry& registry) {
    registry.Register<RigidBody>("RigidBody")
        .Field("bodyType",
               [](RigidBody& rb, const nlohmann::json& j) {
                   const std::string type = FieldReader<std::string>::Read(j);
                   if (type == "Dynamic") {
                       rb.SetBodyType(RigidBodyType::Dynamic);
                   } else if (type == "Kinematic") {
                       rb.SetBodyType(RigidBodyType::Kinematic);
                   } else if (type == "Static") {
                       rb.SetBodyType(RigidBodyType::Static);
                   } else {
                       // The comparison is case-sensitive: "dynamic" ends up here, and the body
                       // type is left as it was.
                       throw FieldError("expected one of Dynamic, Kinematic, Static");
                   }
               })
        .Field("isKinematic",
               [](RigidBody& rb, const nlohmann::json& j) {
                   // Writes the same setting as bodyType, so the field applied last wins. A false
                   // value selects Dynamic, even if bodyType had chosen Static before.
                   rb.SetBodyType(FieldReader<bool>::Read(j) ? RigidBodyType::Kinematic
                                                             : RigidBodyType::Dynamic);
               })
        .Field("fixedRotation",
               [](RigidBody& rb, const nlohmann::json& j) {
                   rb.SetFixedRotation(FieldReader<bool>::Read(j));
               })
        .Field("linearDamping", [](RigidBody& rb, const nlohmann::json& j) {
            rb.SetLinearDamping(FieldReader<float>::Read(j));
        });

    // Kept in a variable because ColliderFields takes the builder by non-const reference.
    auto box = registry.Register<BoxCollider>("BoxCollider");
    ColliderFields(box);
    box.Field("size", [](BoxCollider& c, const nlohmann::json& j) {
        c.SetSize(FieldReader<Vector3>::Read(j));
    });

    auto circle = registry.Register<CircleCollider>("CircleCollider");
    ColliderFields(circle);
    circle.Field("radius", [](CircleCollider& c, const nlohmann::json& j) {
        c.SetRadius(FieldReader<float>::Read(j));
    });
}

}  // namespace engine
