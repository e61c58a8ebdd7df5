#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/render/gl/primitive_geometry.h"
#include "engine/render/gl/ui_atlas.h"
#include "engine/render/renderer.h"

namespace engine {

class DrawSelector;

// OpenGL 3.3 core: primitive meshes lit by one directional light plus ambient, identical
// opaque meshes drawn instanced (textured ones per texture), built meshes (chunks of blocks)
// near to far, objects outside the view culled before they are instanced, those small on screen
// drawn with fewer triangles, translucent ones blended back to front, ground planes gridded,
// then the UI in screen space, its small bitmaps in one atlas.
// Each bitmap is uploaded once and freed when it is gone. Needs the window's context current.
class GlRenderer final : public Renderer {
public:
    struct Stats {
        int drawCalls = 0;
        int drawn = 0;
        int culled = 0;
        int lowDetail = 0;  // of the drawn
        long long triangles = 0;
    };

    GlRenderer();
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // False when the shaders did not build (logged); nothing is drawn then.
    bool Ok() const { return ok_; }
    // Off: one draw call per object (the benchmark's comparison).
    bool instancing = true;
    // World units between the grid lines drawn on ground planes; 0 draws none.
    float gridCell = 1.0f;
    // Round meshes narrower than this on screen (pixels) are drawn with the low-detail mesh:
    // its eight-sided outline strays less than a pixel from the circle up to this width.
    float lowDetailPixels = 26.0f;

    void Render(const RenderFrame& frame) override;
    bool ReadPixels(Bitmap& out) override;
    const Stats& LastStats() const { return stats_; }
    // Bitmaps with a live upload; one whose last holder is gone is freed at the next Render.
    std::size_t UploadedTextures() const;
    // Built meshes with a live upload, freed alike.
    std::size_t UploadedMeshes() const { return uploads_.size(); }

private:
    struct Mesh {
        unsigned vao = 0, vbo = 0, ebo = 0;
        int indexCount = 0;
        float radius = 1.0f;
    };
    struct Instance {
        Matrix4 world;
        Color color;
    };
    struct Texture {
        std::weak_ptr<const Bitmap> image;
        unsigned id = 0;
    };
    struct Upload {
        std::weak_ptr<const ColoredMesh> source;
        Mesh mesh;
    };
    static constexpr int kMeshCount = static_cast<int>(PrimitiveMesh::Cone) + 1;
    // Each primitive at both details: slot 2 * mesh + (low ? 1 : 0).
    static constexpr int kSlotCount = 2 * kMeshCount;
    static int Slot(PrimitiveMesh m, bool low) { return 2 * static_cast<int>(m) + (low ? 1 : 0); }
    static PrimitiveMesh MeshOf(int slot) { return static_cast<PrimitiveMesh>(slot / 2); }

    void BuildMesh(PrimitiveMesh m, PrimitiveGeometry::Detail detail);
    // A float vertex attribute at a byte offset into the vertex.
    struct Attribute {
        unsigned location;
        int size;
        std::size_t offset;
    };
    // Buffers of the vertices and indices under a new vertex array, left bound.
    static Mesh UploadGeometry(const void* vertices, std::size_t bytes, int stride,
                               std::span<const Attribute> attributes,
                               const std::vector<std::uint32_t>& indices);
    static void Free(const Mesh& m);
    void DrawScene(const RenderFrame& frame);
    void DrawInstances(const Mesh& mesh, const std::vector<Instance>& instances);
    void DrawBuiltMeshes(const RenderFrame& frame, const DrawSelector& selector,
                         const Vector3& eye);
    const Mesh& Uploaded(const std::shared_ptr<const ColoredMesh>& mesh);
    // Back faces of closed meshes are culled unless `twoSided`.
    void SetCulling(int slot, bool twoSided);
    void DrawUi(const RenderFrame& frame);
    // The frame's UI batches as draws: small bitmaps and plain colour share the atlas, so that
    // neighbouring batches merge. False when the atlas was laid out afresh meanwhile.
    bool ResolveUiRuns(const RenderFrame& frame);
    void ReleaseDeadUploads();
    unsigned TextureFor(const std::shared_ptr<const Bitmap>& image);

    bool ok_ = false;
    // A mesh shader and its uniforms.
    struct MeshProgram {
        unsigned id = 0;  // 0: did not build
        int viewProj = -1, lightDir = -1, lightColor = -1, ambient = -1;
        int gridCell = -1, mainTex = -1;  // -1 where it has none
        static MeshProgram Build(const char* defines);
        void Use(const Matrix4& viewProj, const Vector3& lightDir, const Vector3& lightColor) const;
    };
    MeshProgram surface_, plain_;
    unsigned uiProgram_ = 0;
    int uScreen_ = -1, uTexture_ = -1;
    unsigned instanceVbo_ = 0;
    unsigned uiVao_ = 0, uiVbo_ = 0, white_ = 0;
    std::array<Mesh, kSlotCount> meshes_{};
    std::unordered_map<const Bitmap*, Texture> textures_;
    std::unordered_map<const ColoredMesh*, Upload> uploads_;
    // Mirrored instances (a negative scale) turn their faces inside out: never culled.
    std::array<std::vector<Instance>, kSlotCount> opaque_, mirrored_;
    UiAtlas atlas_;
    struct UiRun {
        unsigned texture;
        int first, count;
    };
    std::vector<RenderFrame::UiVertex> uiVertices_;
    std::vector<UiRun> uiRuns_;
    Vector2 size_{0.0f};
    Stats stats_;
};

}  // namespace engine
