/*
 * Takes sound requests, waits for their assets and plays them on mixer channels split into groups.
 * Request stores the details in loading_ under a new serial id; the asset callback only notes the
 * file or error and queues the id in ready_; Update then starts or fails each queued sound. Once
 * started, a sound is known only by the serial id on its agent. Update must therefore be called
 * regularly, or nothing is ever heard.
 */
#include "framework/sound/sound_manager.h"

#include "engine/core/log.h"
#include "framework/sound/sound_events.h"

namespace framework {

SoundManager::SoundManager(ResourceManager& resources, EventPool& events,
                           engine::AudioBackend& backend)
    : resources_(resources), events_(events), backend_(backend) {}

SoundManager::~SoundManager() {
    Shutdown();
}

bool SoundManager::AddSoundGroup(const std::string& name, int agentCount) {
    if (name.empty() || HasSoundGroup(name) || agentCount <= 0) {
        spdlog::error("sound group '{}' cannot be added with {} agents", name, agentCount);
        return false;
    }
    // Agents take channels above those the backend had, so sources keep theirs.
    const int base = backend_.ChannelCount();
    // Remembered for the first group only, so that Shutdown can go back to the count from before
    // any group existed.
    if (!channelsBefore_) {
        channelsBefore_ = base;
    }
    // Example: with 8 channels and 4 agents the count becomes 12 and the group gets channels 8 to
    // 11; the next group starts at 12.
    backend_.SetChannelCount(base + agentCount);
    Group group;
    for (int i = 0; i < agentCount; ++i) {
        group.agents.push_back(Agent{base + i});
    }
    groups_.emplace(name, std::move(group));
    return true;
}

int SoundManager::SoundAgentCount(const std::string& name) const {
    const auto it = groups_.find(name);
    return it == groups_.end() ? 0 : static_cast<int>(it->second.agents.size());
}

int SoundManager::PlaySound(const std::string& soundAssetName, const std::string& soundGroupName,
                            const PlaySoundParams& params, std::any userData) {
    return Request(soundAssetName, soundGroupName, params, std::nullopt, std::move(userData));
}

int SoundManager::PlaySound(const std::string& soundAssetName, const std::string& soundGroupName,
                            const PlaySoundParams& params, const engine::Vector3& worldPosition,
                            std::any userData) {
    return Request(soundAssetName, soundGroupName, params, worldPosition, std::move(userData));
}

int SoundManager::Request(const std::string& soundAssetName, const std::string& soundGroupName,
                          const PlaySoundParams& params, std::optional<engine::Vector3> position,
                          std::any userData) {
    if (!HasSoundGroup(soundGroupName)) {
        spdlog::error("sound '{}' cannot be played: no sound group '{}'", soundAssetName,
                      soundGroupName);
        return 0;
    }
    // Incremented before use, so ids start at 1 and 0 stays free to mean a refused request or an
    // idle agent.
    const int serial = ++nextSerial_;
    // Stored before LoadAsset is called, so the callback finds the entry however early it runs.
    loading_.emplace(
        serial,
        Loading{soundAssetName, soundGroupName, params, position, std::move(userData), {}, {}});
    auto callbacks = LoadAssetCallbacks::Either(
        [this, serial](std::shared_ptr<const Asset> asset, const std::string& error) {
            const auto it = loading_.find(serial);
            // The sound was stopped while its asset loaded, so the result is dropped without an
            // event.
            if (it == loading_.end()) {
                return;
            }
            if (asset) {
                it->second.file = asset->file.string();
            } else {
                it->second.error = error;
            }
            ready_.push_back(serial);
        });
    resources_.LoadAsset(soundAssetName, AssetType::Sound, params.priority, std::move(callbacks));
    return serial;
}

// An agent keeps its id after a sound ends by itself, so finding the agent is not enough and the
// backend is asked too.
bool SoundManager::IsPlayingSound(int serialId) const {
    const Agent* agent = FindAgent(serialId);
    return agent != nullptr && backend_.IsPlaying(agent->channel);
}

bool SoundManager::StopSound(int serialId) {
    // A cancelled sound's id may still be in ready_; Update skips ids that have no entry here.
    if (loading_.erase(serialId) > 0) {
        return true;
    }
    Agent* agent = FindAgent(serialId);
    if (agent == nullptr) {
        return false;
    }
    backend_.Stop(agent->channel);
    // Marks the agent idle, so the id is no longer found and Start can use the agent at once.
    agent->serialId = 0;
    return true;
}

void SoundManager::StopAllLoadedSounds() {
    for (auto& [name, group] : groups_) {
        for (Agent& agent : group.agents) {
            if (agent.serialId != 0) {
                backend_.Stop(agent.channel);
                agent.serialId = 0;
            }
        }
    }
}

void SoundManager::StopAllLoadingSounds() {
    loading_.clear();
    ready_.clear();
}

void SoundManager::Update() {
    std::vector<int> ready;
    // Works on a swapped-out list, so ids queued during the loop cannot disturb it and wait for
    // the next Update.
    ready.swap(ready_);
    for (int serial : ready) {
        const auto it = loading_.find(serial);
        if (it == loading_.end()) {
            continue;  // stopped while loading
        }
        // Moved out and erased first, so the sound no longer counts as loading once it is started
        // or reported as failed.
        Loading loading = std::move(it->second);
        loading_.erase(it);
        if (loading.error.empty()) {
            Start(serial, loading);
        } else {
            Fail(serial, loading);
        }
    }
}

void SoundManager::Start(int serialId, Loading& loading) {
    // The group is sure to exist: Request checked it, and groups are removed only in Shutdown,
    // after the pending sounds are cleared.
    Group& group = groups_.at(loading.groupName);
    Agent* chosen = nullptr;
    for (Agent& agent : group.agents) {
        // An agent whose sound has ended still carries its id, so the backend's answer makes it
        // free as well.
        if (agent.serialId == 0 || !backend_.IsPlaying(agent.channel)) {
            chosen = &agent;
            break;
        }
    }
    if (chosen == nullptr) {
        for (Agent& agent : group.agents) {
            // Picks the lowest priority and, among equals, the sound that started first. With
            // priorities 5, 2, 2 and start orders 1, 4, 3, the third agent is chosen.
            if (chosen == nullptr || agent.priority < chosen->priority ||
                (agent.priority == chosen->priority && agent.startOrder < chosen->startOrder)) {
                chosen = &agent;
            }
        }
        // Equal priority is enough to take over. If the chosen sound has priority 2, a new one
        // with 2 replaces it, while one with 1 fails and nothing is stopped.
        if (chosen->priority > loading.params.priority) {
            loading.error = "every agent of sound group '" + loading.groupName +
                            "' plays a sound of higher priority";
            Fail(serialId, loading);
            return;
        }
        backend_.Stop(chosen->channel);
    }
    engine::PlayParams play;
    play.volume = loading.params.volumeInSoundGroup;
    play.loop = loading.params.loop;
    // Only spatialBlend decides this: a sound given a world position still plays as plain stereo
    // when the blend is 0.
    play.spatial = loading.params.spatialBlend > 0.0f;
    play.position = loading.position.value_or(engine::Vector3(0.0f));
    play.maxDistance = loading.params.maxDistance;
    if (backend_.Play(chosen->channel, loading.file, play) < 0) {
        // The sound that was on this agent has ended or been stopped by now, so its id must not
        // stay behind.
        chosen->serialId = 0;
        loading.error = "the audio backend cannot play '" + loading.file + "'";
        Fail(serialId, loading);
        return;
    }
    chosen->serialId = serialId;
    chosen->priority = loading.params.priority;
    // Counts up with each started sound, which lets the choice above tell older sounds from newer
    // ones.
    chosen->startOrder = nextStart_++;
}

// userData is moved into the event, so the request must not be used for it afterwards.
void SoundManager::Fail(int serialId, Loading& loading) {
    spdlog::warn("sound '{}' in group '{}' not played: {}", loading.assetName, loading.groupName,
                 loading.error);
    events_.Fire(this, std::make_shared<PlaySoundFailureEventArgs>(serialId, loading.assetName,
                                                                   loading.groupName, loading.error,
                                                                   std::move(loading.userData)));
}

SoundManager::Agent* SoundManager::FindAgent(int serialId) {
    for (auto& [name, group] : groups_) {
        for (Agent& agent : group.agents) {
            // Idle agents carry id 0, so without the second test a search for 0 would return one
            // of them.
            if (agent.serialId == serialId && serialId != 0) {
                return &agent;
            }
        }
    }
    return nullptr;
}

const SoundManager::Agent* SoundManager::FindAgent(int serialId) const {
    // The cast only shares the search; the other overload changes nothing and the result is const
    // again.
    return const_cast<SoundManager*>(this)->FindAgent(serialId);
}

// Sounds are stopped before the groups go, because the agents hold the channel numbers, and the
// channel count shrinks last. A second call finds channelsBefore_ empty and leaves the backend's
// count alone.
void SoundManager::Shutdown() {
    StopAllLoadingSounds();
    StopAllLoadedSounds();
    groups_.clear();
    if (channelsBefore_) {
        backend_.SetChannelCount(*channelsBefore_);
        channelsBefore_.reset();
    }
}

}  // namespace framework
