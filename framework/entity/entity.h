#pragma once

#include <string>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "framework/entity/entity_logic.h"

namespace framework {

// A shown entity: its id, where it came from, its object and its logic.
class Entity {
public:
    Entity(int id, std::string assetName, std::string groupName, std::string logicName,
           engine::GameObject& object, EntityLogic& logic)
        : id_(id),
          assetName_(std::move(assetName)),
          groupName_(std::move(groupName)),
          logicName_(std::move(logicName)),
          object_(object),
          logic_(&logic) {}

    int Id() const { return id_; }
    const std::string& EntityAssetName() const { return assetName_; }
    const std::string& GroupName() const { return groupName_; }
    // Unqualified class name of the logic ("PlayerEntity").
    const std::string& LogicName() const { return logicName_; }
    // Both null only once the object was destroyed from outside the entity manager.
    engine::GameObject* Handle() const { return object_.Get(); }
    EntityLogic* Logic() const { return logic_.Get(); }

    Entity* Parent() const { return parent_; }
    const std::vector<Entity*>& Children() const { return children_; }

private:
    friend class EntityManager;
    int id_;
    std::string assetName_;
    std::string groupName_;
    std::string logicName_;
    engine::Ref<engine::GameObject> object_;
    engine::Ref<EntityLogic> logic_;
    Entity* parent_ = nullptr;
    std::vector<Entity*> children_;
};

}  // namespace framework
