#include "engine/ui/image.h"

#include "engine/ui/ui_mesh_builder.h"

namespace engine {

void Image::Populate(UiMeshBuilder& out, const Rect& rect, float alpha) {
    Color c = color * tint;
    c.a *= alpha;
    auto triangles = BuildImageGeometry(rect, shape, fillMethod, fillAmount, c);
    if (!overrideSprite) {
        out.Add(triangles);
        return;
    }
    // Each vertex samples the sprite where it lies in the full rectangle, so a partial fill
    // shows the matching part of the sprite rather than squeezing all of it.
    const Vector2 uvMin = overrideSprite->UvMin();
    const Vector2 uvMax = overrideSprite->UvMax();
    for (auto& v : triangles) {
        const Vector2 t = (v.position - rect.min) / rect.size;
        v.uv = {uvMin.x + t.x * (uvMax.x - uvMin.x), uvMin.y + (1.0f - t.y) * (uvMax.y - uvMin.y)};
    }
    out.Add(triangles, overrideSprite->GetTexture()->Pixels());
}

}  // namespace engine
