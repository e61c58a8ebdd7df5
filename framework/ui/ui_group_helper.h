#pragma once

#include "engine/scene/transform.h"

namespace framework {

// The group's own presence on screen (its canvas): told the group's depth whenever it is set.
class IUIGroupHelper {
public:
    virtual ~IUIGroupHelper() = default;
    virtual void SetDepth(int depth) = 0;
    // Where the group's forms are placed; null puts them at the root of the scene.
    virtual engine::Transform* FormParent() const { return nullptr; }
};

}  // namespace framework
