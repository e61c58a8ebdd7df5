#pragma once

#include <memory>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/bitmap.h"
#include "engine/render/colored_mesh.h"
#include "engine/render/primitive_mesh.h"

namespace engine {

// What one frame draws, collected from the scene so that backends need not know it.
struct RenderFrame {
    struct Draw {
        PrimitiveMesh mesh;
        Matrix4 world;
        Color color;
        int layer;
        std::shared_ptr<const Bitmap> texture = nullptr;  // null: plain colour
    };
    // A mesh built at run time (a chunk of blocks), placed by `world`.
    struct MeshDraw {
        std::shared_ptr<const ColoredMesh> mesh;
        Matrix4 world;
    };
    struct LightData {
        bool directional;
        Vector3 position;
        Vector3 direction;
        Color color;
        float intensity;
        float range;
    };

    // Screen-space UI, drawn after the scene in order: triangles in pixels from the
    // bottom-left, untextured or sampling a bitmap (uv 0,0 is its top-left pixel).
    struct UiVertex {
        Vector2 position;
        Vector2 uv;
        Color color;
    };
    struct UiBatch {
        std::shared_ptr<const Bitmap> texture;  // null: plain colour
        int firstVertex;
        int vertexCount;
    };

    bool hasCamera = false;
    Matrix4 view{1.0f};
    Matrix4 projection{1.0f};
    Color clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    Vector2 screenSize{0.0f};
    std::vector<Draw> draws;
    std::vector<MeshDraw> meshes;
    std::vector<LightData> lights;
    std::vector<UiVertex> uiVertices;
    std::vector<UiBatch> uiBatches;
};

}  // namespace engine
