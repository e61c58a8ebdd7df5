#pragma once

#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace engine {

// A light for the renderer; directional lights shine along the object's +z.
class Light final : public Cloneable<Light> {
public:
    void OnEnable() override;
    void OnDisable() override;

    enum class Type { Directional, Point };
    Type type = Type::Directional;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    float range = 10.0f;  // point lights only
};

}  // namespace engine
