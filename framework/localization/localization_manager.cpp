/*
 * Loads dictionary text through the resource manager, lets the installed parser fill the string
 * table and answers lookups from that table. ReadData only starts the load; whichever path its
 * callbacks then take ends in one dictionary event. The callbacks hold a plain this pointer, so
 * the manager has to outlive the loads it starts.
 */
#include "framework/localization/localization_manager.h"

#include <memory>

#include "framework/localization/localization_events.h"

namespace framework {

// systemLanguage_ is declared before language_ and so is initialised first; swapping the
// declarations would make language_ copy an unset value.
LocalizationManager::LocalizationManager(ResourceManager& resources, EventPool& events)
    : resources_(resources),
      events_(events),
      systemLanguage_(DeviceLanguage()),
      language_(systemLanguage_) {}

void LocalizationManager::ReadData(const std::string& dictionaryName,
                                   const std::string& dictionaryAssetName, std::any userData) {
    LoadAssetCallbacks callbacks;
    callbacks.success = [this, dictionaryName](const std::string& assetName,
                                               std::shared_ptr<const Asset> asset, float duration,
                                               const std::any& data) {
        // The parser is checked when the text arrives, not when ReadData is called, so one set in
        // between is still used.
        if (!parser_) {
            events_.Fire(this, std::make_shared<LoadDictionaryFailureEventArgs>(
                                   dictionaryName, assetName, "no dictionary parser is set"));
            return;
        }
        // Entries the parser added before it returned false stay in the table.
        if (!parser_(*this, asset->data, data)) {
            events_.Fire(this, std::make_shared<LoadDictionaryFailureEventArgs>(
                                   dictionaryName, assetName,
                                   "dictionary '" + assetName + "' could not be parsed"));
            return;
        }
        events_.Fire(this, std::make_shared<LoadDictionarySuccessEventArgs>(dictionaryName,
                                                                            assetName, duration));
    };
    callbacks.failure = [this, dictionaryName](const std::string& assetName, LoadResourceStatus,
                                               const std::string& error, const std::any&) {
        events_.Fire(this, std::make_shared<LoadDictionaryFailureEventArgs>(dictionaryName,
                                                                            assetName, error));
    };
    resources_.LoadAsset(dictionaryAssetName, AssetType::Text, std::move(callbacks),
                         std::move(userData));
}

// With several dictionaries the one parsed first wins; to replace a value, remove its key first.
bool LocalizationManager::AddRawString(const std::string& key, const std::string& value) {
    return strings_.emplace(key, value).second;
}

// A key stored with an empty value returns the empty string, not the marker.
std::string LocalizationManager::GetString(const std::string& key) const {
    const auto it = strings_.find(key);
    return it != strings_.end() ? it->second : "<NoKey>" + key;
}

}  // namespace framework
