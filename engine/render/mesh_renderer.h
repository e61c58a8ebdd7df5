#pragma once

#include "engine/math/math.h"
#include "engine/render/primitive_mesh.h"
#include "engine/scene/component.h"

namespace engine {

// Draws one primitive mesh in one colour with the object's world matrix. Switching the
// component off hides it (a role's body renderer is switched off this way).
class MeshRenderer final : public Cloneable<MeshRenderer> {
public:
    PrimitiveMesh mesh = PrimitiveMesh::Cube;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
