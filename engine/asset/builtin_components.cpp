/*
 * Describes the engine's own component types to a registry, so that assets can create them by name
 * and fill their members. Each chain of calls binds one type name and its field names to member
 * pointers, and the registry keeps the resulting setters. Nothing is created here beyond those
 * descriptions.
 */
#include "engine/asset/builtin_components.h"

#include "engine/asset/component_registry.h"
#include "engine/asset/component_type_builder.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/render/block_grid.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

// The strings are the asset format: renaming one breaks the assets that use it, while a C++ member
// can be renamed freely. A field that an asset leaves out keeps the value the component's default
// constructor gave it.
void RegisterBuiltinComponents(ComponentRegistry& registry) {
    // Names match exactly, including case, and any other string is rejected with the list of
    // accepted ones.
    registry.Register<MeshRenderer>("MeshRenderer")
        .EnumField("mesh", &MeshRenderer::mesh,
                   {{"Cube", PrimitiveMesh::Cube},
                    {"Sphere", PrimitiveMesh::Sphere},
                    {"Cylinder", PrimitiveMesh::Cylinder},
                    {"Capsule", PrimitiveMesh::Capsule},
                    {"Plane", PrimitiveMesh::Plane},
                    {"Quad", PrimitiveMesh::Quad},
                    {"Cone", PrimitiveMesh::Cone}})
        .Field("color", &MeshRenderer::color);
    // Registered without fields, so an asset can attach it but gets an error for any field it
    // sets.
    registry.Register<BlockGrid>("BlockGrid");
    registry.Register<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClip", &Camera::nearClip)
        .Field("farClip", &Camera::farClip)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("clearColor", &Camera::clearColor)
        .Field("depth", &Camera::depth);
    registry.Register<Light>("Light")
        .EnumField("type", &Light::type,
                   {{"Directional", Light::Type::Directional}, {"Point", Light::Type::Point}})
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range);
    registry.Register<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("spatial", &AudioSource::spatial)
        .Field("maxDistance", &AudioSource::maxDistance)
        .Field("channel", &AudioSource::channel);
    registry.Register<AudioListener>("AudioListener");
}

}  // namespace engine
