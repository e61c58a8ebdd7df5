/*
 * Drives start-up through a map of named flags: a load enters its key as false, its success
 * callback or event turns it true, and OnUpdate leaves for login once no false entry remains.
 * OnEnter prepares the groups and settles the language first, because the dictionary load reads
 * the current language. Resource initialisation then leads to OnResourceInitComplete, which starts
 * the table, font and dictionary loads. A failed load keeps its flag false, so the gate stays shut
 * while the loading screen names the asset.
 */
#include "game/procedures/procedure_init.h"

#include <algorithm>
#include <iterator>

#include "engine/core/log.h"
#include "framework/localization/localization_events.h"
#include "framework/procedure/procedure_manager.h"
#include "game/network/event_helper.h"
#include "game/procedures/procedure_login.h"
#include "game/services/asset_utility.h"
#include "game/services/constant.h"
#include "game/services/game_entry.h"
#include "game/services/sound_configs.h"
#include "game/ui/ui_form_base.h"
#include "game/ui/ui_loading.h"
#include "game/world/config/map_cfg_reader.h"
#include "game/world/config/role_cfg_reader.h"

// A reference to the map that ConfigTables::Dict() returns, so the assignment in LoadConfigs
// replaces the contents of that map rather than a copy held here.
ProcedureInit::ConfigMap& ProcedureInit::ConfigDict = ConfigTables::Dict();

namespace {

constexpr const char* kInitResourceFlag = "InitResourceFlag";

struct EntityGroupSetting {
    const char* name;
    float autoReleaseInterval;
    int capacity;
    float expireTime;
    int priority;
};

// The values follow the member order of EntityGroupSetting: Block has release interval 160,
// capacity 160, expire time 120 and priority 1. OnEnter passes them on in the same order.
constexpr EntityGroupSetting kEntityGroups[] = {
    {Constant::EntityGroup::Pawn, 60.0f, 60, 60.0f, 1},
    {Constant::EntityGroup::Boom, 60.0f, 60, 60.0f, 1},
    {Constant::EntityGroup::NatureRes, 160.0f, 160, 160.0f, 1},
    {Constant::EntityGroup::Block, 160.0f, 160, 120.0f, 1},
    {Constant::EntityGroup::Prop, 60.0f, 60, 60.0f, 1},
};

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares
// EventHelper, and destroying a unique_ptr needs the complete type.
ProcedureInit::ProcedureInit() = default;

ProcedureInit::~ProcedureInit() = default;

void ProcedureInit::OnEnter(framework::ProcedureManager& owner) {
    ProcedureBase::OnEnter(owner);
    // Entries of an earlier entry are dropped, so that the gate judges this run's loads alone.
    loadedFlags.clear();
    if (UILoading* loading = GameEntry::Loading()) {
        loading->Show();
    }
    // The handlers are in place before a load starts, so a dictionary that finishes quickly still
    // finds its listener.
    eventHelper = std::make_unique<EventHelper>(GameEntry::Event());
    eventHelper->Subscribe(
        framework::LoadDictionarySuccessEventArgs::EventId,
        [this](void*, const framework::GameEventArgs& e) { OnLoadDictionarySuccess(e); });
    eventHelper->Subscribe(
        framework::LoadDictionaryFailureEventArgs::EventId,
        [this](void*, const framework::GameEventArgs& e) { OnLoadDictionaryFailure(e); });

    GameEntry::Sound().AddSoundGroup("UI", 5);
    GameEntry::Sound().AddSoundGroup("Space", 10);
    SoundConfigs::Init();
    for (const EntityGroupSetting& group : kEntityGroups) {
        GameEntry::Entity().AddEntityGroup(group.name, group.autoReleaseInterval, group.capacity,
                                           group.expireTime, group.priority);
    }
    GameEntry::UI().AddUIGroup("Dialog", 9);
    GameEntry::UI().AddUIGroup("Main", 10);

    // Must come before the loads: LoadDictionary takes both the dictionary name and its flag key
    // from the current language.
    GameEntry::Localization().SetLanguage(SettleLanguage(
        GameEntry::Base(), GameEntry::Localization().CurrentLanguage(), GameEntry::Setting()));

    // An empty map counts as open, so this false entry holds the gate while InitResources is still
    // running and the loads have not entered flags of their own.
    loadedFlags[kInitResourceFlag] = false;
    if (GameEntry::Base().EditorResourceMode()) {
        // In editor mode the loads start inside OnEnter itself, so the groups, language and
        // subscriptions above must already be set up.
        OnResourceInitComplete();
    } else {
        GameEntry::Resource().InitResources([this] { OnResourceInitComplete(); });
    }
}

void ProcedureInit::OnUpdate(framework::ProcedureManager& owner, float elapsedSeconds,
                             float realElapsedSeconds) {
    ProcedureBase::OnUpdate(owner, elapsedSeconds, realElapsedSeconds);
    if (GateOpen(loadedFlags)) {
        owner.ChangeState<ProcedureLogin>();
    }
}

void ProcedureInit::OnLeave(framework::ProcedureManager& owner, bool isShutdown) {
    if (eventHelper) {
        eventHelper->OnDestroy();
    }
    ProcedureBase::OnLeave(owner, isShutdown);
}

// One false entry is enough to close the gate: a true init flag beside a false font flag gives
// false. An empty map gives true.
bool ProcedureInit::GateOpen(const std::map<std::string, bool>& flags) {
    for (const auto& [key, loaded] : flags) {
        if (!loaded) {
            return false;
        }
    }
    return true;
}

bool ProcedureInit::IsSupported(framework::Language language) {
    return std::find(std::begin(SupportedLanguages), std::end(SupportedLanguages), language) !=
           std::end(SupportedLanguages);
}

framework::Language ProcedureInit::SettleLanguage(const framework::BaseSettings& base,
                                                  framework::Language current,
                                                  framework::SettingsStore& settings) {
    // A forced editor language is returned as it is, without the supported check and without
    // touching the settings.
    if (base.EditorResourceMode() && base.EditorLanguage().has_value()) {
        return current;
    }
    framework::Language language = current;
    const std::string stored = settings.GetString(Constant::Setting::Language);
    if (!stored.empty()) {
        // Stored text that does not parse is ignored, which leaves the current language as the
        // candidate for the check below.
        if (const auto parsed = framework::ParseLanguage(stored)) {
            language = *parsed;
        }
    }
    if (!IsSupported(language)) {
        language = framework::Language::English;
        settings.SetString(Constant::Setting::Language,
                           std::string(framework::LanguageName(language)));
        settings.Save();
    }
    return language;
}

// The init flag turns true last. By then the three loads have entered their own flags, so the map
// is never all true merely because a load has not been registered yet.
void ProcedureInit::OnResourceInitComplete() {
    LoadConfigs();
    LoadFont();
    LoadDictionary();
    loadedFlags[kInitResourceFlag] = true;
}

void ProcedureInit::LoadConfigs() {
    // Fresh readers take the place of the old ones before the loads start, since the success
    // callback looks its reader up here. The keys must match the names in the loop below, which
    // also form the flags, such as "Config.MapCfg".
    ConfigDict = ConfigMap{{"MapCfg", std::make_shared<MapCfgReader>()},
                           {"RoleCfg", std::make_shared<RoleCfgReader>()}};
    framework::LoadAssetCallbacks callbacks;
    callbacks.success = [this](const std::string&, std::shared_ptr<const framework::Asset> asset,
                               float, const std::any& userData) {
        // One callback serves both tables and learns which one arrived from the user data. The
        // pointer form of any_cast gives null on another type instead of throwing, and such a
        // result is ignored.
        const auto* name = std::any_cast<std::string>(&userData);
        if (name == nullptr) {
            return;
        }
        const auto reader = ConfigDict.find(*name);
        if (reader == ConfigDict.end()) {
            return;
        }
        loadedFlags["Config." + *name] = true;
        reader->second->Init(asset->data);
    };
    callbacks.failure = [this](const std::string& assetName, framework::LoadResourceStatus,
                               const std::string& error, const std::any&) {
        spdlog::error("load cfg failed {}", error);
        ShowFailure(assetName);
    };
    for (const char* name : {"MapCfg", "RoleCfg"}) {
        // Set before the request, so a callback that runs during LoadAsset is not overwritten with
        // false afterwards.
        loadedFlags[std::string("Config.") + name] = false;
        // The name is wrapped in a std::string because the callback casts to exactly that type; a
        // bare const char* would not match.
        GameEntry::Resource().LoadAsset(AssetUtility::GetConfigAsset(name),
                                        framework::AssetType::Text, callbacks, std::string(name));
    }
}

void ProcedureInit::LoadFont() {
    const std::string flag = fmt::format("Font.{0}", FontName);
    loadedFlags[flag] = false;
    framework::LoadAssetCallbacks callbacks;
    // The flag key is captured by value, as the callback may run after this function has returned.
    callbacks.success = [this, flag](const std::string&,
                                     std::shared_ptr<const framework::Asset> asset, float,
                                     const std::any&) {
        loadedFlags[flag] = true;
        UIFormBase::SetMainFont(engine::Font{asset->file.string(), asset->faceIndex});
    };
    callbacks.failure = [this](const std::string& assetName, framework::LoadResourceStatus,
                               const std::string&, const std::any&) { ShowFailure(assetName); };
    GameEntry::Resource().LoadAsset(AssetUtility::GetFontAsset(FontName),
                                    framework::AssetType::Font, FontPriority, callbacks);
}

void ProcedureInit::LoadDictionary() {
    const std::string name(framework::LanguageName(GameEntry::Localization().CurrentLanguage()));
    // The key must equal the one OnLoadDictionarySuccess builds from the event's dictionaryName,
    // so the same name is passed to ReadData.
    loadedFlags[fmt::format("Dictionary.{0}", name)] = false;
    GameEntry::Localization().ReadData(name, AssetUtility::GetLocalizationAsset(name));
}

void ProcedureInit::OnLoadDictionarySuccess(const framework::GameEventArgs& e) {
    // The cast relies on the subscription: this handler is registered for this event's id alone.
    const auto& loaded = static_cast<const framework::LoadDictionarySuccessEventArgs&>(e);
    loadedFlags[fmt::format("Dictionary.{0}", loaded.dictionaryName)] = true;
}

void ProcedureInit::OnLoadDictionaryFailure(const framework::GameEventArgs& e) {
    const auto& failed = static_cast<const framework::LoadDictionaryFailureEventArgs&>(e);
    spdlog::error("load dictionary Failure {}", failed.dictionaryAssetName);
    spdlog::error("{}", failed.errorMessage);
    ShowFailure(failed.dictionaryAssetName);
}

// Changes just the loading screen, if there is one; the flags stay as they are, so the procedure
// does not move on.
void ProcedureInit::ShowFailure(const std::string& assetName) {
    if (UILoading* loading = GameEntry::Loading()) {
        loading->ShowFailure(assetName);
    }
}
