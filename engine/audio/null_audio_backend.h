#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

// Headless audio: plays nothing and records every call, so tests can check what was asked.
// A clip that does not loop counts as playing for `clipSeconds` of unscaled time.
class NullAudioBackend final : public AudioBackend {
public:
    struct Call {
        enum class Kind { Play, Stop, SetVolume, SetPosition, SetListener, SetMasterVolume };
        Kind kind;
        int channel = -1;
        std::string clip;
        PlayParams params;
        float value = 0.0f;
        Vector3 position{0.0f};
    };

    explicit NullAudioBackend(int channels = 16, float clipSeconds = 1.0f);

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

    const std::vector<Call>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    // What a channel plays now (empty when silent).
    const std::string& ClipOn(int channel) const;
    // The channel's gain after volume, master volume and distance, and its pan.
    SpatialMix MixOf(int channel) const;

private:
    struct Channel {
        std::string clip;
        PlayParams params;
        float remaining = 0.0f;
        bool playing = false;
    };
    void Record(Call::Kind kind, int channel, const std::string& clip, const PlayParams& params,
                float value, const Vector3& position);
    bool Valid(int channel) const { return channel >= 0 && channel < ChannelCount(); }

    std::vector<Channel> channels_;
    std::vector<Call> calls_;
    float clipSeconds_;
    float master_ = 1.0f;
    Vector3 listenerPosition_{0.0f};
    Quaternion listenerRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace engine
