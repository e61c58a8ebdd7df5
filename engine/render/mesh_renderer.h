#pragma once

#include <memory>

#include "engine/math/math.h"
#include "engine/render/material.h"
#include "engine/render/primitive_mesh.h"
#include "engine/scene/component.h"

namespace engine {

// Draws one primitive mesh in one colour with the object's world matrix, textured by the
// material's "_MainTex" when it has one. Switching the component off hides it (a role's body
// renderer is switched off this way). Clones share the material.
class MeshRenderer final : public Cloneable<MeshRenderer> {
public:
    PrimitiveMesh mesh = PrimitiveMesh::Cube;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    std::shared_ptr<Material> material;  // null: the plain colour

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
