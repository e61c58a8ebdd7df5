#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace framework {

// Typed key/value settings kept in one JSON object file. Saving writes a temporary file
// beside it, flushes it and renames it over the old one, so a crash leaves either the old
// or the new file. A file that does not parse is kept aside as "<file>.bak" and the store
// starts empty.
class SettingsStore {
public:
    explicit SettingsStore(std::filesystem::path file);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // "$XDG_CONFIG_HOME/blastgrid/settings.json", or under "$HOME/.config" when unset.
    static std::filesystem::path DefaultPath();

    const std::filesystem::path& FilePath() const { return file_; }

    // Reads the file; a missing file is an empty store. False when the file was corrupt.
    bool Load();
    // False (with an error line) when the file could not be written; the old one stays.
    bool Save() const;

    bool HasSetting(const std::string& name) const;
    bool RemoveSetting(const std::string& name);
    void RemoveAllSettings();
    std::size_t Count() const;

    // A value of another type reads as the default.
    bool GetBool(const std::string& name, bool defaultValue = false) const;
    int GetInt(const std::string& name, int defaultValue = 0) const;
    float GetFloat(const std::string& name, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& name, const std::string& defaultValue = {}) const;

    void SetBool(const std::string& name, bool value);
    void SetInt(const std::string& name, int value);
    void SetFloat(const std::string& name, float value);
    void SetString(const std::string& name, const std::string& value);

private:
    std::filesystem::path file_;
    // Behind a pointer: the JSON library stays out of the many files that see the store.
    std::unique_ptr<nlohmann::json> values_;
};

}  // namespace framework
