#pragma once

#include <any>
#include <memory>

#include "engine/scene/component.h"

namespace framework {

class Entity;

// What a shown entity does: a component on the entity's object, added when the entity's
// first instance is made and kept with the instance in its group's pool. OnInit runs once per
// instance; OnShow and OnHide at every show and hide.
class EntityLogic : public engine::Component {
public:
    // The entity this logic serves while shown; null once hidden.
    Entity* GetEntity() const { return entity_; }
    bool Available() const { return entity_ != nullptr; }

    virtual void OnInit(const std::any& /*userData*/) {}
    virtual void OnShow(const std::any& /*userData*/) {}
    virtual void OnHide(bool /*isShutdown*/, const std::any& /*userData*/) {}
    virtual void OnUpdate(float /*elapsedSeconds*/, float /*realElapsedSeconds*/) {}
    virtual void OnAttached(EntityLogic& /*child*/) {}
    virtual void OnDetached(EntityLogic& /*child*/) {}
    virtual void OnAttachTo(EntityLogic& /*parent*/) {}
    virtual void OnDetachFrom(EntityLogic& /*parent*/) {}

    // Logic belongs to its pooled instance and is never copied with it.
    std::unique_ptr<engine::Component> Clone() const override { return nullptr; }

private:
    friend class EntityManager;
    Entity* entity_ = nullptr;
};

}  // namespace framework
