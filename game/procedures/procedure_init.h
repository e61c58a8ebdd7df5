#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "framework/base/base_settings.h"
#include "framework/localization/language.h"
#include "framework/localization/localization_manager.h"
#include "framework/resource/asset.h"
#include "framework/settings/settings_store.h"
#include "game/procedures/procedure_base.h"
#include "game/world/config/config_tables.h"

class EventHelper;

// Start-up: shows the loading screen, sets up the sound, entity and UI groups and the
// language, then loads the two tables, the main font and the dictionary, and moves on to
// login in the first frame in which all of them have succeeded.
class ProcedureInit final : public ProcedureBase {
public:
    static constexpr const char* FontName = "SourceHanSansCN-Normal";
    static constexpr int FontPriority = 50;

    // Table name -> reader; replaced by every start-up, kept for the rest of the run.
    using ConfigMap = ConfigTables::Map;
    static ConfigMap& ConfigDict;

    ProcedureInit();
    ~ProcedureInit() override;

    void OnEnter(framework::ProcedureManager& owner) override;
    void OnUpdate(framework::ProcedureManager& owner, float elapsedSeconds,
                  float realElapsedSeconds) override;
    void OnLeave(framework::ProcedureManager& owner, bool isShutdown) override;

    // The language start-up settles on: the editor's forced one, else the stored setting
    // over the current one, else English for an unsupported language (stored and saved).
    static framework::Language SettleLanguage(const framework::BaseSettings& base,
                                              framework::Language current,
                                              framework::SettingsStore& settings);
    static bool IsSupported(framework::Language language);
    // The languages the game ships dictionaries for.
    static constexpr framework::Language SupportedLanguages[] = {
        framework::Language::ChineseSimplified, framework::Language::ChineseTraditional,
        framework::Language::English, framework::Language::Korean};

    // The start-up gate: flag key -> loaded.
    const std::map<std::string, bool>& LoadedFlags() const { return loadedFlags; }
    // True when every entry is true.
    static bool GateOpen(const std::map<std::string, bool>& flags);

private:
    void OnResourceInitComplete();
    void LoadConfigs();
    void LoadFont();
    void LoadDictionary();
    void OnLoadDictionarySuccess(const framework::GameEventArgs& e);
    void OnLoadDictionaryFailure(const framework::GameEventArgs& e);
    void ShowFailure(const std::string& assetName);

    std::map<std::string, bool> loadedFlags;
    std::unique_ptr<EventHelper> eventHelper;
};
