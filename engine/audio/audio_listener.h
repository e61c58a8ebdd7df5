#pragma once

#include "engine/scene/component.h"

namespace engine {

// Where the ears are: hands its pose to the AudioBackend every frame.
class AudioListener final : public Cloneable<AudioListener> {
public:
    void LateUpdate() override;
};

}  // namespace engine
