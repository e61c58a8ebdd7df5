/*
 * Plays sounds with three shared presets: looping music, interface sounds and sounds placed in the
 * world. Init must run before the first play call, because it gives the presets their values, and
 * GameEntry::Setup must have run to provide the sound manager. PlayUI and PlaySound split the name
 * into base and extension, then have AssetUtility build the path.
 */
#include "game/services/sound_configs.h"

#include "game/services/asset_utility.h"
#include "game/services/constant.h"
#include "game/services/game_entry.h"

framework::PlaySoundParams SoundConfigs::BgmParam;
framework::PlaySoundParams SoundConfigs::uiSoundParam;
framework::PlaySoundParams SoundConfigs::spaceSoundParam;

SoundConfigs::SoundWithSuffix::SoundWithSuffix(const std::string& soundName) {
    // Only the first two pieces of a name with several dots count.
    const std::size_t dot = soundName.find('.');
    // Without a dot the length is npos, so the whole name is taken and Suffix keeps "wav".
    SoundAsst = soundName.substr(0, dot);
    if (dot != std::string::npos) {
        const std::size_t next = soundName.find('.', dot + 1);
        // For "a.b.c" dot is 1 and next is 3, so the length 3 - 1 - 1 = 1 gives "b". A name ending
        // in its only dot gets an empty suffix.
        Suffix = soundName.substr(dot + 1, next == std::string::npos ? next : next - dot - 1);
    }
}

void SoundConfigs::Init() {
    // Resetting each preset first makes a repeated Init give the same values, whatever was changed
    // in between.
    BgmParam = {};
    BgmParam.loop = true;
    BgmParam.spatialBlend = 0.0f;
    BgmParam.volumeInSoundGroup = 0.3f;
    BgmParam.priority = Constant::Sound::DefaultPriority;

    uiSoundParam = {};
    uiSoundParam.loop = false;
    uiSoundParam.spatialBlend = 0.0f;
    uiSoundParam.priority = Constant::Sound::DefaultPriority;

    spaceSoundParam = {};
    spaceSoundParam.loop = false;
    spaceSoundParam.spatialBlend = 1.0f;
    spaceSoundParam.maxDistance = 20.0f;
    spaceSoundParam.priority = Constant::Sound::DefaultPriority;
}

int SoundConfigs::PlayBgm() {
    return GameEntry::Sound().PlaySound(AssetUtility::GetSoundAsset("bgm", "mp3"), SoundGroup,
                                        BgmParam);
}

int SoundConfigs::PlayUI(const std::string& soundAsset) {
    const SoundWithSuffix sound(soundAsset);
    return GameEntry::Sound().PlaySound(AssetUtility::GetSoundAsset(sound.SoundAsst, sound.Suffix),
                                        SoundGroup, uiSoundParam);
}

int SoundConfigs::PlaySound(const std::string& soundAsset, const engine::Vector3& worldPosition) {
    const SoundWithSuffix sound(soundAsset);
    return GameEntry::Sound().PlaySound(AssetUtility::GetSoundAsset(sound.SoundAsst, sound.Suffix),
                                        SoundGroup, spaceSoundParam, worldPosition);
}
