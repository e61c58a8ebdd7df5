/*
 * Passes the object's position and rotation to the audio backend in late update, if a backend is
 * provided.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio_backend.h"
#include "engine/core/application.h"
#include "engine/scene/scene.h"

namespace engine {

void AudioListener::LateUpdate() {
    if (auto* b = App().services().Get<AudioBackend>()) {
        b->SetListener(GetTransform().Position(), GetTransform().Rotation());
    }
}

}  // namespace engine
