#pragma once

#include <string>

#include "engine/math/math.h"
#include "framework/sound/play_sound_params.h"

// The three sound presets and the three ways the game plays a sound. Every sound goes to
// the "UI" group at the default priority.
class SoundConfigs {
public:
    // A sound name split into the base name and the extension: "dead.mp3" is dead + mp3,
    // "click" is click + wav.
    struct SoundWithSuffix {
        explicit SoundWithSuffix(const std::string& soundName);
        std::string SoundAsst;
        std::string Suffix = "wav";
    };

    static constexpr const char* SoundGroup = "UI";

    static void Init();
    static int PlayBgm();
    static int PlayUI(const std::string& soundAsset);
    static int PlaySound(const std::string& soundAsset, const engine::Vector3& worldPosition);

    static framework::PlaySoundParams BgmParam;
    static framework::PlaySoundParams uiSoundParam;
    static framework::PlaySoundParams spaceSoundParam;
};
