#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/asset/component_registry.h"
#include "engine/platform/sdl/sdl_backends.h"
#include "engine/scene/scene.h"

struct ShowroomOptions {
    engine::SdlBackends::Options backends;
    std::filesystem::path assetRoot;
    // Frames to run before returning; until the window closes when empty.
    std::optional<std::uint64_t> frames;
    // PNG of the last of `frames`.
    std::string screenshot;
};

// Builds the showroom into the scene: its template with the showroom component, the click sound
// and the font. False, with the reason logged, when the template cannot be loaded.
bool OpenShowroom(engine::Scene& scene, const engine::ComponentRegistry& registry,
                  const std::filesystem::path& assetRoot);

// Opens the window and runs the showroom; the process exit status (0, or 1 when the window,
// the template or the screenshot failed, with the reason logged).
int RunShowroom(const ShowroomOptions& options);
