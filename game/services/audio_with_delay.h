#pragma once

#include "engine/audio/audio_source.h"
#include "engine/scene/ref.h"

// One sound of an effect: its source starts this many seconds after the effect does.
struct AudioWithDelay {
    engine::Ref<engine::AudioSource> ASource;
    float DelayTime = 0.0f;
};
