/*
 * Plays one clip at a time on a backend channel, looking the backend up among the application's
 * services at each use. Play stores the channel it was given in playing_, and the later calls act
 * on that channel until Stop resets it to -1.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_backend.h"
#include "engine/core/application.h"
#include "engine/scene/scene.h"

namespace engine {

namespace {
AudioBackend* Backend(const Component& c) {
    return c.App().services().Get<AudioBackend>();
}
}  // namespace

void AudioSource::Start() {
    if (playOnAwake)
        Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::LateUpdate() {
    if (!spatial || playing_ < 0)
        return;
    if (AudioBackend* b = Backend(*this))
        b->SetPosition(playing_, GetTransform().Position());
}

void AudioSource::Play() {
    AudioBackend* b = Backend(*this);
    if (!b || clip.empty())
        return;
    // playing_ remembers a single channel, so a loop still running there could not be stopped from
    // here once it is overwritten.
    Stop();
    PlayParams p;
    p.volume = volume;
    p.loop = loop;
    p.spatial = spatial;
    p.position = GetTransform().Position();
    p.maxDistance = maxDistance;
    // Becomes -1 when the backend cannot play, which the other methods read as nothing to control.
    playing_ = b->Play(channel, clip, p);
}

void AudioSource::Stop() {
    if (playing_ < 0)
        return;
    if (AudioBackend* b = Backend(*this)) {
        // The channel may have moved on to another sound since this one ended.
        if (b->IsPlaying(playing_))
            b->Stop(playing_);
    }
    playing_ = -1;
}

bool AudioSource::IsPlaying() const {
    AudioBackend* b = Backend(*this);
    return b && playing_ >= 0 && b->IsPlaying(playing_);
}

void AudioSource::SetVolume(float v) {
    volume = v;
    if (AudioBackend* b = Backend(*this); b && playing_ >= 0)
        b->SetVolume(playing_, v);
}

}  // namespace engine
