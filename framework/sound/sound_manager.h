#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/math/math.h"
#include "framework/event/event_pool.h"
#include "framework/resource/resource_manager.h"
#include "framework/sound/play_sound_params.h"

namespace framework {

// Sound groups own a number of agents (mixer channels of the audio backend). A sound plays
// once its asset has loaded, on a later Update, on a free agent of its group, or else in
// place of the group's lowest-priority sound when that is not above its own priority.
class SoundManager {
public:
    SoundManager(ResourceManager& resources, EventPool& events, engine::AudioBackend& backend);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    bool AddSoundGroup(const std::string& name, int agentCount);
    bool HasSoundGroup(const std::string& name) const { return groups_.count(name) > 0; }
    int SoundAgentCount(const std::string& name) const;

    // The serial id, or 0 (with an error line) when the group does not exist.
    int PlaySound(const std::string& soundAssetName, const std::string& soundGroupName,
                  const PlaySoundParams& params = {}, std::any userData = {});
    int PlaySound(const std::string& soundAssetName, const std::string& soundGroupName,
                  const PlaySoundParams& params, const engine::Vector3& worldPosition,
                  std::any userData = {});

    bool IsLoadingSound(int serialId) const { return loading_.count(serialId) > 0; }
    // True while the sound is on an agent and the backend still plays it.
    bool IsPlayingSound(int serialId) const;
    // Stops a playing sound or cancels a loading one.
    bool StopSound(int serialId);
    void StopAllLoadedSounds();
    void StopAllLoadingSounds();
    std::size_t LoadingSoundCount() const { return loading_.size(); }

    void Update();
    // Stops everything and gives the agents' channels back to the backend.
    void Shutdown();

private:
    struct Agent {
        int channel;
        int serialId = 0;
        int priority = 0;
        std::uint64_t startOrder = 0;
    };
    struct Group {
        std::vector<Agent> agents;
    };
    struct Loading {
        std::string assetName;
        std::string groupName;
        PlaySoundParams params;
        std::optional<engine::Vector3> position;
        std::any userData;
        std::string file;
        std::string error;
    };

    int Request(const std::string& soundAssetName, const std::string& soundGroupName,
                const PlaySoundParams& params, std::optional<engine::Vector3> position,
                std::any userData);
    void Start(int serialId, Loading& loading);
    void Fail(int serialId, Loading& loading);
    Agent* FindAgent(int serialId);
    const Agent* FindAgent(int serialId) const;

    ResourceManager& resources_;
    EventPool& events_;
    engine::AudioBackend& backend_;
    std::map<std::string, Group> groups_;
    std::map<int, Loading> loading_;
    std::vector<int> ready_;
    std::optional<int> channelsBefore_;
    int nextSerial_ = 0;
    std::uint64_t nextStart_ = 1;
};

}  // namespace framework
