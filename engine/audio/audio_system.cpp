/*
 * Publishes the backend as a service for as long as this object lives and advances it in the
 * Render stage. Unscaled time keeps it advancing while game time is paused.
 */
#include "engine/audio/audio_system.h"

#include "engine/audio/audio_backend.h"

namespace engine {

AudioSystem::AudioSystem(Application& app, AudioBackend& backend) : app_(app), backend_(backend) {
    app.services().Provide(&backend);
    system_ = SystemRegistration(
        app, app.AddSystem(
                 FrameStage::Render, stage_order::kAudio,
                 [this] { backend_.Update(app_.time().UnscaledDeltaTime()); }, "audio"));
}

AudioSystem::~AudioSystem() {
    app_.services().Remove(&backend_);
}

}  // namespace engine
