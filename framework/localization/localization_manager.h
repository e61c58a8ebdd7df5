#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "framework/event/event_pool.h"
#include "framework/localization/language.h"
#include "framework/resource/resource_manager.h"

namespace framework {

// The current language and the string table. Dictionaries are loaded as text and handed to
// the parser hook, which fills the table through AddRawString; the outcome is raised as the
// dictionary success or failure event.
class LocalizationManager {
public:
    using DictionaryParser = std::function<bool(LocalizationManager& localization,
                                                std::string_view text, const std::any& userData)>;

    LocalizationManager(ResourceManager& resources, EventPool& events);
    LocalizationManager(const LocalizationManager&) = delete;
    LocalizationManager& operator=(const LocalizationManager&) = delete;

    // Starts as the device language.
    Language CurrentLanguage() const { return language_; }
    void SetLanguage(Language language) { language_ = language; }
    Language SystemLanguage() const { return systemLanguage_; }

    void SetDictionaryParser(DictionaryParser parser) { parser_ = std::move(parser); }
    // Asynchronous: the success event carries dictionaryName, the failure event the asset
    // path and the reason.
    void ReadData(const std::string& dictionaryName, const std::string& dictionaryAssetName,
                  std::any userData = {});

    // False when the key is already present; the first value stays.
    bool AddRawString(const std::string& key, const std::string& value);
    bool HasRawString(const std::string& key) const { return strings_.count(key) > 0; }
    bool RemoveRawString(const std::string& key) { return strings_.erase(key) > 0; }
    void RemoveAllRawStrings() { strings_.clear(); }
    std::size_t Count() const { return strings_.size(); }

    // The entry of the key, or "<NoKey>" followed by the key.
    std::string GetString(const std::string& key) const;

private:
    ResourceManager& resources_;
    EventPool& events_;
    DictionaryParser parser_;
    Language systemLanguage_;
    Language language_;
    std::unordered_map<std::string, std::string> strings_;
};

}  // namespace framework
