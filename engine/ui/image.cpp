#include "engine/ui/image.h"

#include "engine/ui/ui_mesh_builder.h"

namespace engine {

void Image::Populate(UiMeshBuilder& out, const Rect& rect, float alpha) {
    Color c = color * tint;
    c.a *= alpha;
    out.Add(BuildImageGeometry(rect, shape, fillMethod, fillAmount, c));
}

}  // namespace engine
