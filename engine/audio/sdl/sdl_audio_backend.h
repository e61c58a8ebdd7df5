#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_backend.h"

struct Mix_Chunk;

namespace engine {

// SDL2_mixer: clips (wav, mp3) decoded once and kept (a bounded number), one mixer channel per
// sound agent, looping by the mixer, positional sounds re-mixed each frame from the listener.
class SdlAudioBackend final : public AudioBackend {
public:
    // Null, with the reason logged, when no audio device opens (run silent then). The dummy
    // driver (SDL_AUDIODRIVER=dummy) opens without a device.
    static std::unique_ptr<SdlAudioBackend> Create(int channels = 16);
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    int ChannelCount() const override { return static_cast<int>(channels_.size()); }
    void SetChannelCount(int count) override;
    int Play(int channel, const std::string& clip, const PlayParams& params) override;
    void Stop(int channel) override;
    bool IsPlaying(int channel) const override;
    void SetVolume(int channel, float volume) override;
    void SetPosition(int channel, const Vector3& position) override;
    void SetListener(const Vector3& position, const Quaternion& rotation) override;
    void SetMasterVolume(float volume) override;
    void Update(float unscaledDeltaTime) override;

    // The mixer's volume (0..128) and left/right panning bytes for a channel's settings.
    struct ChannelMix {
        int volume;
        std::uint8_t left;
        std::uint8_t right;
    };
    static ChannelMix MixFor(const PlayParams& params, float master, const Vector3& listener,
                             const Quaternion& listenerRotation);

private:
    struct Channel {
        PlayParams params;
    };
    static constexpr std::size_t kMaxClips = 64;
    static constexpr int kMaxChannels = 256;
    SdlAudioBackend() = default;
    Mix_Chunk* ClipFor(const std::string& file);
    void Apply(int channel);
    bool Valid(int channel) const { return channel >= 0 && channel < ChannelCount(); }

    std::vector<Channel> channels_;
    std::list<std::pair<std::string, Mix_Chunk*>> clips_;  // most recent first
    float master_ = 1.0f;
    Vector3 listenerPosition_{0.0f};
    Quaternion listenerRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace engine
