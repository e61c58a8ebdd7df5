/*
 * Plays clips through SDL_mixer, keeping each channel's PlayParams beside the mixer's own channel.
 * Play fetches the decoded clip from a cache, picks a channel, stores the settings and has Apply
 * turn them into mixer volume and panning. Setters change the stored settings and call Apply
 * again, except SetListener, whose pose takes effect in the next Update. The mixer itself decides
 * whether a channel is playing.
 */
#include "engine/audio/sdl/sdl_audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Create(int channels) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        spdlog::warn("audio: no audio device, running silent: {}", SDL_GetError());
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3);
    // Each failure path undoes what was opened before it, because no object exists yet whose
    // destructor would do so.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        spdlog::warn("audio: the mixer does not open, running silent: {}", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend());
    backend->SetChannelCount(channels);
    return backend;
}

// Tears down in reverse: channels are halted before their chunks are freed, and chunks are freed
// while the mixer is still open.
SdlAudioBackend::~SdlAudioBackend() {
    Mix_HaltChannel(-1);
    for (auto& [file, chunk] : clips_)
        Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::SetChannelCount(int count) {
    // channels_ must stay as long as the mixer's own channel set, since Valid and ChannelCount go
    // by its size alone.
    count = std::clamp(count, 0, kMaxChannels);
    for (int c = count; c < ChannelCount(); ++c)
        Mix_HaltChannel(c);
    Mix_AllocateChannels(count);
    channels_.resize(static_cast<std::size_t>(count));
}

// Returns the decoded clip, or null after logging when it cannot be loaded. A failed load is not
// cached, so the next Play tries the file again. The cache owns the chunk; callers must not free
// it.
Mix_Chunk* SdlAudioBackend::ClipFor(const std::string& file) {
    for (auto it = clips_.begin(); it != clips_.end(); ++it) {
        if (it->first == file) {
            // Moves the entry to the front as most recent; splice keeps the iterator valid, so it
            // can still be read below.
            clips_.splice(clips_.begin(), clips_, it);
            return it->second;
        }
    }
    Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
    if (!chunk) {
        spdlog::error("audio: cannot load '{}': {}", file, Mix_GetError());
        return nullptr;
    }
    clips_.emplace_front(file, chunk);
    // Drop the least recent clip that no channel is playing.
    if (clips_.size() > kMaxClips) {
        // Searches from the oldest entry and stops short of the front, which is the clip just
        // added and about to be returned. If all the others are playing, nothing is dropped and
        // the cache exceeds kMaxClips for now.
        for (auto it = std::prev(clips_.end()); it != clips_.begin(); --it) {
            bool inUse = false;
            // Mix_FreeChunk cuts off a channel that still plays the chunk, so such clips are
            // passed over.
            for (int c = 0; c < ChannelCount(); ++c)
                inUse = inUse || (Mix_Playing(c) && Mix_GetChunk(c) == it->second);
            if (!inUse) {
                Mix_FreeChunk(it->second);
                clips_.erase(it);
                break;
            }
        }
    }
    return chunk;
}

SdlAudioBackend::ChannelMix SdlAudioBackend::MixFor(const PlayParams& params, float master,
                                                    const Vector3& listener,
                                                    const Quaternion& listenerRotation) {
    // Both factors are clamped, so a volume above 1 does not amplify. Volume 0.5 with master 1 at
    // half of maxDistance gives a gain of 0.25, which is 32 on the mixer's scale of 128.
    float gain = std::clamp(params.volume, 0.0f, 1.0f) * std::clamp(master, 0.0f, 1.0f);
    float pan = 0.0f;
    if (params.spatial) {
        const SpatialMix m =
            ComputeSpatialMix(listener, listenerRotation, params.position, params.maxDistance);
        gain *= m.gain;
        pan = m.pan;
    }
    // Constant power: the centre is as loud as either side alone.
    const float angle = (pan + 1.0f) * mathf::Pi / 4.0f;
    auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)),
            byte(std::cos(angle) * std::sqrt(2.0f)), byte(std::sin(angle) * std::sqrt(2.0f))};
}

// Recomputes the whole mix from stored state, so it must run after any change to the channel's
// params, the master volume or the listener that should be heard. The channel must be valid.
void SdlAudioBackend::Apply(int channel) {
    const ChannelMix m =
        MixFor(channels_[channel].params, master_, listenerPosition_, listenerRotation_);
    Mix_Volume(channel, m.volume);
    Mix_SetPanning(channel, m.left, m.right);
}

int SdlAudioBackend::Play(int channel, const std::string& clip, const PlayParams& params) {
    if (channel < -1 || channel >= ChannelCount())
        return -1;
    // Loaded before a free channel is sought, so a clip can enter the cache even when no channel
    // is left to play it.
    Mix_Chunk* chunk = ClipFor(clip);
    if (!chunk)
        return -1;
    if (channel == -1) {
        for (int c = 0; c < ChannelCount() && channel == -1; ++c) {
            if (!Mix_Playing(c))
                channel = c;
        }
        if (channel == -1)
            return -1;
    }
    // Stored first, because Apply reads the settings from channels_.
    channels_[channel].params = params;
    Apply(channel);
    // The mixer counts extra repeats: -1 loops without end, 0 plays once.
    if (Mix_PlayChannel(channel, chunk, params.loop ? -1 : 0) < 0) {
        spdlog::error("audio: cannot play '{}': {}", clip, Mix_GetError());
        return -1;
    }
    return channel;
}

void SdlAudioBackend::Stop(int channel) {
    if (Valid(channel))
        Mix_HaltChannel(channel);
}

bool SdlAudioBackend::IsPlaying(int channel) const {
    return Valid(channel) && Mix_Playing(channel) != 0;
}

void SdlAudioBackend::SetVolume(int channel, float volume) {
    if (!Valid(channel))
        return;
    channels_[channel].params.volume = volume;
    // Going through Apply keeps distance and master volume in the result instead of setting the
    // raw volume.
    Apply(channel);
}

void SdlAudioBackend::SetPosition(int channel, const Vector3& position) {
    if (!Valid(channel))
        return;
    channels_[channel].params.position = position;
    Apply(channel);
}

void SdlAudioBackend::SetListener(const Vector3& position, const Quaternion& rotation) {
    listenerPosition_ = position;
    listenerRotation_ = rotation;
}

void SdlAudioBackend::SetMasterVolume(float volume) {
    master_ = volume;
    // Idle channels are included; Play applies the mix again anyway.
    for (int c = 0; c < ChannelCount(); ++c)
        Apply(c);
}

void SdlAudioBackend::Update(float) {
    // The listener moves with its object: positional channels are re-mixed every frame.
    for (int c = 0; c < ChannelCount(); ++c) {
        // Other channels do not depend on the listener and keep the mix from their last Apply.
        if (channels_[c].params.spatial && Mix_Playing(c))
            Apply(c);
    }
}

}  // namespace engine
