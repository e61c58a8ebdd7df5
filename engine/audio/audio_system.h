#pragma once

#include "engine/core/application.h"

namespace engine {

class AudioBackend;

// Offers the backend to components as a service and advances it once per frame.
class AudioSystem {
public:
    AudioSystem(Application& app, AudioBackend& backend);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    AudioBackend& Backend() { return backend_; }

private:
    Application& app_;
    AudioBackend& backend_;
    SystemRegistration system_;
};

}  // namespace engine
