/*
 * Simulates mixer channels without sound: Play marks a channel as playing, Update counts its
 * remaining time down, and Stop or the end of the count frees it. Play, Stop and the setters also
 * log what they accepted, while calls rejected for a bad channel or an empty clip leave no trace.
 * MixOf derives the audible result on demand from the stored settings, listener pose and master
 * volume.
 */
#include "engine/audio/null_audio_backend.h"

#include <algorithm>

namespace engine {

namespace {
// Calls kept for inspection; a long headless run must not grow them without end.
constexpr std::size_t kMaxCalls = 4096;
}  // namespace

void NullAudioBackend::Record(Call::Kind kind, int channel, const std::string& clip,
                              const PlayParams& params, float value, const Vector3& position) {
    // Once full, the log keeps the oldest calls and drops new ones until ClearCalls.
    if (calls_.size() < kMaxCalls)
        calls_.push_back({kind, channel, clip, params, value, position});
}

NullAudioBackend::NullAudioBackend(int channels, float clipSeconds)
    : channels_(static_cast<std::size_t>(std::max(channels, 0))), clipSeconds_(clipSeconds) {}

// Shrinking discards the state of the channels cut off, and ones added by growing start silent.
void NullAudioBackend::SetChannelCount(int count) {
    channels_.resize(static_cast<std::size_t>(std::clamp(count, 0, 256)));
}

int NullAudioBackend::Play(int channel, const std::string& clip, const PlayParams& params) {
    // Any negative channel asks for the lowest free one. If all are busy it stays negative, and
    // the Valid check below turns that into -1. A channel named by the caller is taken over even
    // while it plays.
    if (channel < 0) {
        for (int i = 0; i < ChannelCount(); ++i) {
            if (!channels_[i].playing) {
                channel = i;
                break;
            }
        }
    }
    if (!Valid(channel) || clip.empty())
        return -1;
    Channel& c = channels_[channel];
    c.clip = clip;
    c.params = params;
    c.playing = true;
    c.remaining = clipSeconds_;
    Record(Call::Kind::Play, channel, clip, params, 0.0f, {});
    return channel;
}

void NullAudioBackend::Stop(int channel) {
    if (!Valid(channel))
        return;
    channels_[channel].playing = false;
    channels_[channel].clip.clear();
    Record(Call::Kind::Stop, channel, {}, {}, 0.0f, {});
}

bool NullAudioBackend::IsPlaying(int channel) const {
    return Valid(channel) && channels_[channel].playing;
}

void NullAudioBackend::SetVolume(int channel, float volume) {
    if (!Valid(channel))
        return;
    channels_[channel].params.volume = volume;
    Record(Call::Kind::SetVolume, channel, {}, {}, volume, {});
}

void NullAudioBackend::SetPosition(int channel, const Vector3& position) {
    if (!Valid(channel))
        return;
    channels_[channel].params.position = position;
    Record(Call::Kind::SetPosition, channel, {}, {}, 0.0f, position);
}

void NullAudioBackend::SetListener(const Vector3& position, const Quaternion& rotation) {
    listenerPosition_ = position;
    listenerRotation_ = rotation;
    // The listener belongs to no channel, hence -1; the log entry carries the position but not the
    // rotation.
    Record(Call::Kind::SetListener, -1, {}, {}, 0.0f, position);
}

void NullAudioBackend::SetMasterVolume(float volume) {
    master_ = volume;
    Record(Call::Kind::SetMasterVolume, -1, {}, {}, volume, {});
}

void NullAudioBackend::Update(float unscaledDeltaTime) {
    for (Channel& c : channels_) {
        // Loops never run down, so only Stop, a new Play or a smaller channel set ends them.
        // Otherwise, with clipSeconds 1 and updates of 0.25, the channel falls silent on the
        // fourth update.
        if (!c.playing || c.params.loop)
            continue;
        c.remaining -= unscaledDeltaTime;
        if (c.remaining <= 0.0f) {
            c.playing = false;
            c.clip.clear();
        }
    }
}

const std::string& NullAudioBackend::ClipOn(int channel) const {
    // Static, so that the returned reference stays valid after the call for a channel out of
    // range.
    static const std::string kNone;
    return Valid(channel) ? channels_[channel].clip : kNone;
}

SpatialMix NullAudioBackend::MixOf(int channel) const {
    if (!IsPlaying(channel))
        return {0.0f, 0.0f};
    const PlayParams& p = channels_[channel].params;
    SpatialMix mix{1.0f, 0.0f};
    if (p.spatial) {
        mix = ComputeSpatialMix(listenerPosition_, listenerRotation_, p.position, p.maxDistance);
    }
    // Volume 0.5, master 0.5 and a distance gain of 0.6 give 0.15; nothing is clamped here.
    mix.gain *= p.volume * master_;
    return mix;
}

}  // namespace engine
