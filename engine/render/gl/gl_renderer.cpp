/*
 * Draws a RenderFrame with OpenGL: it clears the target, frees GPU copies whose source is gone,
 * draws the scene if there is a camera and then the UI over it. DrawScene sorts draws into opaque,
 * mirrored, textured and translucent groups, each with its own order and culling. Primitive meshes
 * are uploaded once by the constructor; built meshes and bitmaps are uploaded when first drawn and
 * found again by address. The GL context must be current for construction, drawing and destruction
 * alike.
 */
#include "engine/render/gl/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>

#include "engine/core/log.h"
#include "engine/render/gl/draw_selector.h"

namespace engine {

namespace {

// Built twice: with SURFACE for textured meshes and gridded planes, and without it for plain
// colour, which saves the texture look-up and two varyings (llvmpipe runs both stages on the
// CPU). Both light alike.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aWorld;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vNormal;
flat out vec4 vColor;  // one colour per triangle: no interpolation per pixel
#ifdef SURFACE
layout(location = 7) in vec2 aUv;
out vec3 vWorld;
out vec2 vUv;
#endif
void main() {
    vec4 world = aWorld * vec4(aPosition, 1.0);
    gl_Position = uViewProj * world;
    vNormal = mat3(aWorld) * aNormal;
    vColor = aColor;
#ifdef SURFACE
    vWorld = world.xyz;
    vUv = aUv;
#endif
})";

// The light direction points away from the light, hence the minus sign. The normal is normalised
// here because the world matrix may have scaled it. With a grid cell of 1, world x = 2.0 gives
// cell 1.5 and edge 0, so the pixel is darkened to 70 percent; x = 2.5 lies farthest from a line
// and keeps its colour.
constexpr const char* kMeshFragment = R"(
in vec3 vNormal;
flat in vec4 vColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 fragColor;
#ifdef SURFACE
in vec3 vWorld;
in vec2 vUv;
uniform sampler2D uMainTex;
uniform float uGridCell;
#endif
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uLightDir), 0.0);
    vec4 base = vColor;
#ifdef SURFACE
    // Untextured meshes sample a white texel, so the colour passes unchanged.
    base *= texture(uMainTex, vUv);
#endif
    vec3 rgb = base.rgb * (uAmbient + uLightColor * diffuse);
#ifdef SURFACE
    if (uGridCell > 0.0) {
        // Cell borders half a cell from the cell centres, about a pixel wide at any distance.
        vec2 cell = vWorld.xz / uGridCell - 0.5;
        vec2 edge = abs(fract(cell) - 0.5) / max(fwidth(cell), vec2(1e-4));
        rgb *= mix(0.7, 1.0, clamp(min(edge.x, edge.y), 0.0, 1.0));
    }
#endif
    fragColor = vec4(rgb, base.a);
})";

// Positions are pixels from the bottom-left: (640, 360) on a 1280 x 720 screen lands at the
// clip-space centre (0, 0).
constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
})";

// The texture is multiplied by the vertex colour, so a white texel yields the plain colour.
constexpr const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
})";

// `defines` go between the version line and the source.
unsigned Compile(GLenum type, const char* defines, const char* source) {
    const GLuint shader = glCreateShader(type);
    // GLSL wants the version directive before anything else, so the defines cannot simply be put
    // in front of a source that has one. Null lengths below mean that each part ends at its zero
    // byte.
    const char* parts[] = {"#version 330 core\n", defines, source};
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // A failure is logged and returned as 0, which Link checks. Longer logs are cut to the buffer.
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        spdlog::error("GL shader does not compile: {}", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

unsigned Link(const char* vertex, const char* fragment, const char* defines = "") {
    // Both stages are compiled before either is checked, so errors in both reach the log.
    const GLuint vs = Compile(GL_VERTEX_SHADER, defines, vertex);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, defines, fragment);
    if (!vs || !fs) {
        // Deleting shader 0 does nothing, so the stage that failed needs no special case.
        glDeleteShader(vs);
        glDeleteShader(fs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        spdlog::error("GL program does not link: {}", log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Texture coordinates inside the bitmap: a place in the atlas stands in for its own texture.
bool UvInside(const RenderFrame::UiVertex& v) {
    // Both ends count as inside. A coordinate of 1.2 would reach past the bitmap's place into the
    // rest of the atlas, whereas in a texture of its own it clamps to the edge.
    return v.uv.x >= 0.0f && v.uv.x <= 1.0f && v.uv.y >= 0.0f && v.uv.y <= 1.0f;
}

// Closed meshes are wound counter-clockwise seen from outside; the rest show both sides.
void CullBackFaces(bool cull) {
    if (!cull) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
}

// These must match the layout locations in kMeshVertex. The world matrix takes four of them, 2 to
// 5, which is why the colour sits at 6.
constexpr GLuint kWorldLocation = 2;
constexpr GLuint kColorLocation = 6;
constexpr GLuint kUvLocation = 7;

}  // namespace

GlRenderer::GlRenderer() {
    surface_ = MeshProgram::Build("#define SURFACE\n");
    plain_ = MeshProgram::Build("");
    uiProgram_ = Link(kUiVertex, kUiFragment);
    // If any program failed, the rest of the setup is skipped, and Render does no more than clear
    // the screen.
    ok_ = surface_.id && plain_.id && uiProgram_;
    if (!ok_)
        return;
    uScreen_ = glGetUniformLocation(uiProgram_, "uScreen");
    uTexture_ = glGetUniformLocation(uiProgram_, "uTexture");

    // Has to exist before BuildMesh runs, since every primitive's vertex array records this buffer
    // as the source of its instance attributes.
    glGenBuffers(1, &instanceVbo_);
    for (int m = 0; m < kMeshCount; ++m) {
        BuildMesh(static_cast<PrimitiveMesh>(m), PrimitiveGeometry::Detail::Full);
        BuildMesh(static_cast<PrimitiveMesh>(m), PrimitiveGeometry::Detail::Low);
    }

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    // The vertex array remembers the layout and the buffer, so DrawUi has only to refill uiVbo_
    // and bind this array.
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    using V = RenderFrame::UiVertex;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(V),
                          reinterpret_cast<void*>(offsetof(V, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(V),
                          reinterpret_cast<void*>(offsetof(V, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(V),
                          reinterpret_cast<void*>(offsetof(V, color)));
    glBindVertexArray(0);

    // A single white texel stands in wherever a draw has no bitmap, so one shader serves both
    // cases.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minification filter expects mipmaps; without this the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GlRenderer::~GlRenderer() {
    for (Mesh& m : meshes_)
        Free(m);
    for (auto& [key, u] : uploads_)
        Free(u.mesh);
    for (auto& [key, t] : textures_)
        glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &white_);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteBuffers(1, &uiVbo_);
    glDeleteVertexArrays(1, &uiVao_);
    glDeleteProgram(surface_.id);
    glDeleteProgram(plain_.id);
    glDeleteProgram(uiProgram_);
}

GlRenderer::MeshProgram GlRenderer::MeshProgram::Build(const char* defines) {
    MeshProgram p;
    p.id = Link(kMeshVertex, kMeshFragment, defines);
    // An id of 0 is how the constructor learns of the failure.
    if (!p.id)
        return p;
    p.viewProj = glGetUniformLocation(p.id, "uViewProj");
    p.lightDir = glGetUniformLocation(p.id, "uLightDir");
    p.lightColor = glGetUniformLocation(p.id, "uLightColor");
    p.ambient = glGetUniformLocation(p.id, "uAmbient");
    // Plain programs lack this uniform and the next one, so GL reports -1 for them.
    p.gridCell = glGetUniformLocation(p.id, "uGridCell");
    p.mainTex = glGetUniformLocation(p.id, "uMainTex");
    return p;
}

void GlRenderer::MeshProgram::Use(const Matrix4& viewProj, const Vector3& lightDir,
                                  const Vector3& lightColor) const {
    // Uniform calls act on the program in use, so this comes first. The grid cell and the texture
    // are left to the caller, who must set them after this call.
    glUseProgram(id);
    glUniformMatrix4fv(this->viewProj, 1, GL_FALSE, &viewProj[0][0]);
    glUniform3fv(this->lightDir, 1, &lightDir[0]);
    glUniform3fv(this->lightColor, 1, &lightColor[0]);
    const Vector3 ambientLight{0.35f, 0.35f, 0.4f};
    glUniform3fv(ambient, 1, &ambientLight[0]);
    // The sampler reads texture unit 0, the unit that DrawScene makes active.
    if (mainTex >= 0)
        glUniform1i(mainTex, 0);
}

GlRenderer::Mesh GlRenderer::UploadGeometry(const void* vertices, std::size_t bytes, int stride,
                                            std::span<const Attribute> attributes,
                                            const std::vector<std::uint32_t>& indices) {
    Mesh m;
    m.indexCount = static_cast<int>(indices.size());
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
    // The attribute and index bindings below are stored in this vertex array. It is still bound on
    // return, so that BuildMesh can add instance attributes; callers unbind it.
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), vertices, GL_STATIC_DRAW);
    for (const Attribute& a : attributes) {
        glEnableVertexAttribArray(a.location);
        // Takes its data from the buffer bound to GL_ARRAY_BUFFER at this moment, so the vertex
        // buffer must be bound before the loop.
        glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(a.offset));
    }
    // The index buffer binding belongs to the bound vertex array, so drawing later needs no
    // separate bind.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    return m;
}

void GlRenderer::Free(const Mesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
}

void GlRenderer::BuildMesh(PrimitiveMesh which, PrimitiveGeometry::Detail detail) {
    const PrimitiveGeometry g = PrimitiveGeometry::Build(which, detail);
    // Full and low detail of one primitive occupy different slots, both filled by the constructor.
    Mesh& m = meshes_[Slot(which, detail == PrimitiveGeometry::Detail::Low)];
    using V = PrimitiveGeometry::Vertex;
    const Attribute attributes[] = {{0, 3, offsetof(V, position)},
                                    {1, 3, offsetof(V, normal)},
                                    {kUvLocation, 2, offsetof(V, uv)}};
    m = UploadGeometry(g.vertices.data(), g.vertices.size() * sizeof(V), sizeof(V), attributes,
                       g.indices);
    // Set after the upload, whose result replaces the whole Mesh. DrawScene culls with this
    // radius.
    m.radius = g.radius;
    // Per-instance world matrix and colour from the shared instance buffer.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // A mat4 attribute is passed as four vec4 columns in consecutive locations, each 16 bytes
    // after the previous one.
    for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(kWorldLocation + c);
        glVertexAttribPointer(
            kWorldLocation + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
            reinterpret_cast<void*>(offsetof(Instance, world) + c * sizeof(Vector4)));
        // A divisor of 1 advances the attribute once per instance instead of once per vertex.
        glVertexAttribDivisor(kWorldLocation + c, 1);
    }
    glEnableVertexAttribArray(kColorLocation);
    glVertexAttribPointer(kColorLocation, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(offsetof(Instance, color)));
    glVertexAttribDivisor(kColorLocation, 1);
    glBindVertexArray(0);
}

void GlRenderer::Render(const RenderFrame& frame) {
    // The counters describe a single frame.
    stats_ = {};
    size_ = frame.screenSize;
    glViewport(0, 0, static_cast<GLsizei>(size_.x), static_cast<GLsizei>(size_.y));
    glClearColor(frame.clearColor.r, frame.clearColor.g, frame.clearColor.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Checked after the clear, so even without working shaders the window shows the clear colour.
    if (!ok_)
        return;
    // Done before drawing, while nothing in this frame refers to an upload yet.
    ReleaseDeadUploads();
    if (frame.hasCamera)
        DrawScene(frame);
    DrawUi(frame);
}

void GlRenderer::DrawInstances(const Mesh& mesh, const std::vector<Instance>& instances) {
    if (instances.empty())
        return;
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    if (instancing) {
        // Refilling gives the buffer new storage under the same name, so the pointers recorded in
        // the vertex arrays stay valid and earlier draws keep their data.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                     instances.data(), GL_STREAM_DRAW);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(instances.size()));
        ++stats_.drawCalls;
        // Widened before multiplying so that many instances of a detailed mesh cannot overflow an
        // int.
        stats_.triangles +=
            static_cast<long long>(mesh.indexCount / 3) * static_cast<long long>(instances.size());
        return;
    }
    // Without instancing every object uploads its own instance data and draws alone.
    for (const Instance& i : instances) {
        glBufferData(GL_ARRAY_BUFFER, sizeof(Instance), &i, GL_STREAM_DRAW);
        // Still the instanced call, with a count of 1: the attributes with a divisor then read the
        // single Instance just uploaded.
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, 1);
        ++stats_.drawCalls;
        stats_.triangles += mesh.indexCount / 3;
    }
}

void GlRenderer::SetCulling(int slot, bool twoSided) {
    // Open shapes are drawn from both sides whatever the caller asks; closed ones lose their back
    // faces unless twoSided is set.
    CullBackFaces(!twoSided && PrimitiveGeometry::IsClosed(MeshOf(slot)));
}

void GlRenderer::DrawScene(const RenderFrame& frame) {
    const Matrix4 viewProj = frame.projection * frame.view;
    const DrawSelector selector(frame, lowDetailPixels);
    // The last column of the inverse view matrix is the camera's world position.
    const Vector3 eye(glm::inverse(frame.view)[3]);
    Vector3 lightDir{0.3f, -1.0f, 0.4f};
    Vector3 lightColor{0.0f};
    for (const auto& l : frame.lights) {
        // The first directional light wins and the others are ignored. With none, the light colour
        // stays black and only the ambient term lights the scene.
        if (l.directional) {
            lightDir = l.direction;
            lightColor = Vector3(l.color) * l.intensity;
            break;
        }
    }
    // Normalising a zero vector would put NaN into the shading.
    if (glm::length(lightDir) > 0.0f)
        lightDir = glm::normalize(lightDir);

    // Clearing keeps the capacity, so the lists settle at the size a frame needs.
    for (auto& list : opaque_)
        list.clear();
    for (auto& list : mirrored_)
        list.clear();
    // Textured draws keep their texture; untextured opaque ones are instanced per mesh.
    struct Textured {
        int mesh;
        Instance instance;
        // Points at the pointer inside frame.draws, which is not modified while drawing, and so
        // saves a reference count per draw.
        const std::shared_ptr<const Bitmap>* texture;
    };
    std::vector<Textured> textured;
    struct Translucent {
        float depth;
        int mesh;
        Instance instance;
        const std::shared_ptr<const Bitmap>* texture;
    };
    std::vector<Translucent> translucent;
    for (const auto& d : frame.draws) {
        // Culling uses the full-detail radius, since the detail is not chosen until this call
        // returns.
        const auto [visible, low] =
            selector.Select(d.mesh, d.world, meshes_[Slot(d.mesh, false)].radius);
        if (!visible) {
            ++stats_.culled;
            continue;
        }
        ++stats_.drawn;
        stats_.lowDetail += low ? 1 : 0;
        const int m = Slot(d.mesh, low);
        const Vector3 centre(d.world[3]);
        // Tested first, so a translucent draw with a texture goes to the sorted list, not to the
        // textured runs.
        if (d.color.a < 0.999f) {
            // View space looks along +z, so a larger value is farther away.
            const float depth = (frame.view * Vector4(centre, 1.0f)).z;
            translucent.push_back({depth, m, {d.world, d.color}, &d.texture});
        } else if (d.texture) {
            textured.push_back({m, {d.world, d.color}, &d.texture});
        } else if (glm::determinant(glm::mat3(d.world)) < 0.0f) {
            // A negative determinant means mirroring, such as a scale of (-1, 1, 1), which
            // reverses the winding. Culling would then remove the outside, so these are kept apart
            // and drawn two-sided.
            mirrored_[m].push_back({d.world, d.color});
        } else {
            opaque_[m].push_back({d.world, d.color});
        }
    }

    // The state is set in full because DrawUi leaves depth testing off and blending on.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glActiveTexture(GL_TEXTURE0);
    // The gridded planes use the textured shader but have no texture of their own, so they need
    // the white texel bound.
    glBindTexture(GL_TEXTURE_2D, white_);
    // Ground planes carry the arena's cell grid.
    const auto gridFor = [this](int slot) {
        return MeshOf(slot) == PrimitiveMesh::Plane ? gridCell : 0.0f;
    };
    const auto drawOpaque = [&](bool gridded) {
        for (int m = 0; m < kSlotCount; ++m) {
            // Called once with true and once with false, this draws every slot exactly once. With
            // gridCell at 0 no slot is gridded and planes join the plain pass.
            if ((gridFor(m) > 0.0f) != gridded)
                continue;
            SetCulling(m, false);
            DrawInstances(meshes_[m], opaque_[m]);
            SetCulling(m, true);
            DrawInstances(meshes_[m], mirrored_[m]);
        }
    };
    // The floor first: built meshes (blocks) near to far, then the gridded ground they partly
    // hide. It goes to the rasteriser at once, which shades it on its own threads while this
    // one sets up the rest (llvmpipe starts them only at a flush or the frame's end).
    plain_.Use(viewProj, lightDir, lightColor);
    DrawBuiltMeshes(frame, selector, eye);
    surface_.Use(viewProj, lightDir, lightColor);
    // Set after Use, because the value belongs to the program then in use.
    glUniform1f(surface_.gridCell, gridCell);
    drawOpaque(true);
    glFlush();
    // Then the other plain-colour meshes, the textured and the translucent ones.
    plain_.Use(viewProj, lightDir, lightColor);
    drawOpaque(false);
    surface_.Use(viewProj, lightDir, lightColor);
    // Runs of one texture and one mesh, each instanced; two-sided, as are translucent ones.
    glDisable(GL_CULL_FACE);
    std::stable_sort(textured.begin(), textured.end(), [](const Textured& a, const Textured& b) {
        // Compares bitmap addresses, as the order only has to bring equal ones together; std::less
        // gives pointers a consistent order.
        if (a.texture->get() != b.texture->get())
            return std::less<>{}(a.texture->get(), b.texture->get());
        return a.mesh < b.mesh;
    });
    std::vector<Instance> run;
    // The outer loop has no increment: the inner one moves i past the run and takes at least one
    // element, since the first matches itself.
    for (std::size_t i = 0; i < textured.size();) {
        const Textured& first = textured[i];
        run.clear();
        for (; i < textured.size() && textured[i].texture->get() == first.texture->get() &&
               textured[i].mesh == first.mesh;
             ++i)
            run.push_back(textured[i].instance);
        glBindTexture(GL_TEXTURE_2D, TextureFor(*first.texture));
        // A textured plane gets the grid as well, so the value is set anew for each run.
        glUniform1f(surface_.gridCell, gridFor(first.mesh));
        DrawInstances(meshes_[first.mesh], run);
    }
    // Translucent draws, planes included, are shown without the grid.
    glUniform1f(surface_.gridCell, 0.0f);

    // Far to near, without writing depth, so that shields show what they cover.
    std::stable_sort(translucent.begin(), translucent.end(),
                     [](const Translucent& a, const Translucent& b) { return a.depth > b.depth; });
    // Depth testing stays on, so opaque things in front still hide translucent ones.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // One instance per draw call, because the texture can change between neighbours and the
    // far-to-near order must hold.
    std::vector<Instance> one(1);
    for (const Translucent& t : translucent) {
        one[0] = t.instance;
        glBindTexture(GL_TEXTURE_2D, TextureFor(*t.texture));
        DrawInstances(meshes_[t.mesh], one);
    }
    // glClear obeys the depth mask: left off, the next frame's depth buffer would not be cleared.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

void GlRenderer::DrawBuiltMeshes(const RenderFrame& frame, const DrawSelector& selector,
                                 const Vector3& eye) {
    struct Visible {
        float distance;
        const RenderFrame::MeshDraw* draw;
    };
    std::vector<Visible> visible;
    for (const auto& d : frame.meshes) {
        // Chunks without a visible face have nothing to draw and are left out of the statistics.
        if (!d.mesh || d.mesh->indices.empty())
            continue;
        const Vector3 centre(d.world * Vector4(d.mesh->centre, 1.0f));
        // The largest axis scale keeps the sphere big enough when the matrix scales unevenly.
        if (!selector.Sees(centre, d.mesh->radius * DrawSelector::MaxScale(d.world))) {
            ++stats_.culled;
            continue;
        }
        ++stats_.drawn;
        visible.push_back({glm::distance(centre, eye), &d});
    }
    // Near to far: the rasteriser's early depth test then skips what nearer chunks hide.
    std::sort(visible.begin(), visible.end(),
              [](const Visible& a, const Visible& b) { return a.distance < b.distance; });
    for (const Visible& v : visible) {
        const Mesh& mesh = Uploaded(v.draw->mesh);
        // A mirroring matrix turns the faces inside out.
        CullBackFaces(glm::determinant(glm::mat3(v.draw->world)) >= 0.0f);
        // This vertex array has no arrays enabled at the matrix locations, so GL takes the
        // constant values set below for them, while the colour still comes from each vertex.
        glBindVertexArray(mesh.vao);
        // The world matrix is the same for every vertex: constant attributes, no instance data.
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttrib4fv(kWorldLocation + c, &v.draw->world[static_cast<int>(c)][0]);
        glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats_.drawCalls;
        stats_.triangles += mesh.indexCount / 3;
    }
    glBindVertexArray(0);
}

const GlRenderer::Mesh& GlRenderer::Uploaded(const std::shared_ptr<const ColoredMesh>& built) {
    if (auto it = uploads_.find(built.get()); it != uploads_.end()) {
        // The address alone proves nothing, as a freed mesh's memory can be handed out again. The
        // entry is good only if its weak pointer still leads to this very mesh.
        if (it->second.source.lock() == built)
            return it->second.mesh;
        Free(it->second.mesh);
        uploads_.erase(it);  // an address reused by a newer mesh
    }
    Upload& upload = uploads_[built.get()];
    upload.source = built;
    using V = ColoredMesh::Vertex;
    // The colour goes to the location that primitives feed per instance, so the same shaders draw
    // both kinds.
    const Attribute attributes[] = {{0, 3, offsetof(V, position)},
                                    {1, 3, offsetof(V, normal)},
                                    {kColorLocation, 4, offsetof(V, color)}};
    upload.mesh = UploadGeometry(built->vertices.data(), built->vertices.size() * sizeof(V),
                                 sizeof(V), attributes, built->indices);
    glBindVertexArray(0);
    return upload.mesh;
}

unsigned GlRenderer::TextureFor(const std::shared_ptr<const Bitmap>& image) {
    // Null and empty bitmaps share the white texel, so callers can bind the result without a
    // check.
    if (!image || image->Empty())
        return white_;
    if (auto it = textures_.find(image.get()); it != textures_.end()) {
        // As with built meshes, a matching address counts only while the remembered image is the
        // same live object.
        if (it->second.image.lock() == image)
            return it->second.id;
        glDeleteTextures(1, &it->second.id);  // an address reused by a newer image
        textures_.erase(it);
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    // Changes the binding of the active unit, so a caller has to bind the returned texture after
    // this call.
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The top row is uploaded first, which puts v = 0 at the top of the image.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image->rgba.data());
    // Linear filtering without mipmaps, as only level 0 is uploaded.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The entry does not keep the image alive; ReleaseDeadUploads removes it once the last owner
    // is gone.
    textures_[image.get()] = {image, id};
    return id;
}

std::size_t GlRenderer::UploadedTextures() const {
    // An image with both its own texture and a place in the atlas counts once: 3 textures and 5
    // places with 1 in common make 7.
    return textures_.size() + atlas_.Size() -
           static_cast<std::size_t>(
               std::count_if(textures_.begin(), textures_.end(),
                             [this](const auto& t) { return atlas_.Holds(t.first); }));
}

void GlRenderer::ReleaseDeadUploads() {
    // Built meshes are replaced whenever their chunk changes, so without this the old uploads
    // would pile up.
    std::erase_if(uploads_, [](auto& entry) {
        if (!entry.second.source.expired())
            return false;
        Free(entry.second.mesh);
        return true;
    });
    atlas_.ReleaseDead();
    // Uploads of strings the text cache has dropped, and of textures no one holds, go too.
    std::erase_if(textures_, [](auto& entry) {
        if (!entry.second.image.expired())
            return false;
        glDeleteTextures(1, &entry.second.id);
        return true;
    });
}

bool GlRenderer::ResolveUiRuns(const RenderFrame& frame) {
    // Compared again at the end: a different generation means that coordinates written earlier in
    // this pass may no longer be right.
    const int generation = atlas_.Generation();
    // A fresh copy each time, because coordinates are rewritten in place below. The second pass
    // must start from the frame's own values, not from ones already mapped.
    uiVertices_ = frame.uiVertices;
    uiRuns_.clear();
    for (const auto& b : frame.uiBatches) {
        const auto first = uiVertices_.begin() + b.firstVertex;
        const auto last = first + b.vertexCount;
        unsigned texture = 0;
        if (!b.texture) {
            // Pointing every vertex at the atlas's white spot lets plain shapes share a draw call
            // with text and images.
            for (auto v = first; v != last; ++v)
                v->uv = atlas_.White();
            texture = atlas_.Texture();
        } else if (const auto region =
                       std::all_of(first, last, UvInside) ? atlas_.Find(b.texture) : std::nullopt) {
            // Maps 0 to 1 onto the bitmap's place: with a region from 0.25 to 0.5, a coordinate of
            // 0.5 becomes 0.375.
            for (auto v = first; v != last; ++v)
                v->uv = glm::mix(region->uvMin, region->uvMax, v->uv);
            texture = atlas_.Texture();
        } else {
            texture = TextureFor(b.texture);
        }
        // Joins a batch to the previous run only if the texture is the same and its vertices
        // follow directly, which keeps the painting order. Batches of 6 vertices at 0 and 6 become
        // one run of 12.
        if (!uiRuns_.empty() && uiRuns_.back().texture == texture &&
            uiRuns_.back().first + uiRuns_.back().count == b.firstVertex)
            uiRuns_.back().count += b.vertexCount;
        else
            uiRuns_.push_back({texture, b.firstVertex, b.vertexCount});
    }
    return atlas_.Generation() == generation;
}

void GlRenderer::DrawUi(const RenderFrame& frame) {
    if (frame.uiBatches.empty())
        return;
    // A page laid out afresh part way voids the places found before it; the second pass finds
    // every bitmap placed (or left to a texture of its own) and lays nothing out again.
    if (!ResolveUiRuns(frame))
        ResolveUiRuns(frame);
    // The UI lies over the scene in the order of its batches, whatever the depth buffer holds.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: drawing 0.5 over 1 gives
    // 0.5 + 0.5 x 1 = 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(uiProgram_);
    // The shader divides by this size, so it must not be zero.
    glUniform2f(uScreen_, std::max(size_.x, 1.0f), std::max(size_.y, 1.0f));
    glUniform1i(uTexture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    // All runs index into this one buffer, so it is filled once before the loop.
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(uiVertices_.size() * sizeof(RenderFrame::UiVertex)),
                 uiVertices_.data(), GL_STREAM_DRAW);
    for (const UiRun& r : uiRuns_) {
        glBindTexture(GL_TEXTURE_2D, r.texture);
        glDrawArrays(GL_TRIANGLES, r.first, r.count);
        ++stats_.drawCalls;
    }
    glBindVertexArray(0);
}

bool GlRenderer::ReadPixels(Bitmap& out) {
    // The size is that of the last Render call. Read before the buffers are swapped, as the back
    // buffer's content is undefined afterwards.
    const int w = static_cast<int>(size_.x), h = static_cast<int>(size_.y);
    // On failure the output bitmap is left untouched.
    if (w <= 0 || h <= 0)
        return false;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    // Rows are packed without padding, as the size of the buffer above assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    out.width = w;
    out.height = h;
    out.rgba.resize(pixels.size());
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    // GL returns the bottom row first and Bitmap wants the top one: at a height of 720, output row
    // 0 comes from row 719.
    for (int y = 0; y < h; ++y) {
        std::memcpy(&out.rgba[static_cast<std::size_t>(y) * row],
                    &pixels[static_cast<std::size_t>(h - 1 - y) * row], row);
    }
    // Translucent draws lower the stored alpha, 0.5 over 1 leaving 0.75, so it is overwritten to
    // make the capture opaque.
    for (std::size_t i = 3; i < out.rgba.size(); i += 4)
        out.rgba[i] = 255;
    return true;
}

}  // namespace engine
