#pragma once

#include "engine/scene/game_object.h"
#include "framework/resource/asset.h"

namespace framework {

// Makes and destroys entity instances: how an entity template becomes objects.
class IEntityHelper {
public:
    virtual ~IEntityHelper() = default;
    // The instance's root object, inactive; null (with an error line) when it cannot be built.
    virtual engine::GameObject* InstantiateEntity(const Asset& entityAsset) = 0;
    virtual void ReleaseEntity(engine::GameObject& instance) = 0;
};

}  // namespace framework
