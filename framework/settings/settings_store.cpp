/*
 * Keeps settings in memory as one JSON object and moves them between there and a file. Load
 * replaces the whole object, the getters and setters work on memory alone, and changes reach the
 * disk only through Save. The value behind values_ is an object at all times, which the keyed
 * access in the setters and RemoveSetting relies on.
 */
#include "framework/settings/settings_store.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/json_text.h"
#include "engine/core/log.h"

namespace framework {

SettingsStore::SettingsStore(std::filesystem::path file)
    : file_(std::move(file)), values_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}

// Defined here because the header only forward-declares the JSON type, and unique_ptr needs the
// complete type to delete it.
SettingsStore::~SettingsStore() = default;

// An empty XDG_CONFIG_HOME counts as unset. Without HOME as well, the path is relative to the
// current directory, under "./.config".
std::filesystem::path SettingsStore::DefaultPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path base;
    if (xdg != nullptr && *xdg != '\0') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home != nullptr ? home : ".") / ".config";
    }
    return base / "blastgrid" / "settings.json";
}

// The old values are dropped first, so every failing path leaves an empty store, not a stale one.
bool SettingsStore::Load() {
    *values_ = nlohmann::json::object();
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) {
        return true;
    }
    std::ifstream in(file_, std::ios::binary);
    if (!in.is_open()) {
        // Unreadable is not corrupt: leave the file where it is.
        spdlog::warn("settings file '{}' cannot be read; starting empty", file_.string());
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto parsed = engine::ParseJsonOrDiscarded(text);
    // Valid JSON of another kind, such as "[1, 2]", is treated as corrupt too, since settings need
    // names.
    if (!parsed.is_discarded() && parsed.is_object()) {
        *values_ = std::move(parsed);
        return true;
    }
    std::filesystem::path backup = file_;
    // Appends to the full name, giving "settings.json.bak". The rename replaces an earlier backup,
    // so only the latest corrupt file is kept.
    backup += ".bak";
    std::filesystem::rename(file_, backup, ec);
    if (ec) {
        spdlog::warn(
            "settings file '{}' is corrupt and could not be kept as '{}': {}; starting empty",
            file_.string(), backup.string(), ec.message());
    } else {
        spdlog::warn("settings file '{}' is corrupt; kept as '{}', starting empty", file_.string(),
                     backup.string());
    }
    return false;
}

bool SettingsStore::Save() const {
    std::error_code ec;
    if (file_.has_parent_path()) {
        // The error is not checked here: if the directory is missing, opening the temporary file
        // below fails and is reported.
        std::filesystem::create_directories(file_.parent_path(), ec);
    }
    // In the same directory as the target, so the rename stays within one file system and can
    // replace the old file in one step.
    std::filesystem::path temporary = file_;
    temporary += ".tmp";
    {
        std::FILE* out = std::fopen(temporary.c_str(), "wb");
        if (out == nullptr) {
            spdlog::error("settings file '{}' cannot be written", temporary.string());
            return false;
        }
        const std::string text = engine::DumpJson(*values_, 2);
        // fflush hands the buffered bytes to the system and fsync pushes them to the disk. Both
        // come before the rename, or a crash could leave the new name on incomplete data.
        const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size() &&
                             std::fflush(out) == 0 && ::fsync(::fileno(out)) == 0;
        // Closed even when writing failed, so the handle is not leaked; a late error from fclose
        // also counts as a failed save.
        const bool closed = std::fclose(out) == 0;
        if (!written || !closed) {
            spdlog::error("settings file '{}' could not be written completely", temporary.string());
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, file_, ec);
    if (ec) {
        spdlog::error("settings file '{}' could not replace '{}': {}", temporary.string(),
                      file_.string(), ec.message());
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

bool SettingsStore::GetBool(const std::string& name, bool defaultValue) const {
    const auto it = values_->find(name);
    return it != values_->end() && it->is_boolean() ? it->get<bool>() : defaultValue;
}

// Only numbers stored as integers count: 3.0 in the file gives the default.
int SettingsStore::GetInt(const std::string& name, int defaultValue) const {
    const auto it = values_->find(name);
    if (it == values_->end() || !it->is_number_integer()) {
        return defaultValue;
    }
    const auto value = it->get<long long>();
    // Read as a wider type first so that out-of-range values are noticed: 3000000000 is above the
    // int maximum of 2147483647 and gives the default instead of a wrapped number.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return defaultValue;
    }
    return static_cast<int>(value);
}

// Accepts integers as well, so a hand-written 1 reads as 1.0f.
float SettingsStore::GetFloat(const std::string& name, float defaultValue) const {
    const auto it = values_->find(name);
    return it != values_->end() && it->is_number() ? it->get<float>() : defaultValue;
}

std::string SettingsStore::GetString(const std::string& name,
                                     const std::string& defaultValue) const {
    const auto it = values_->find(name);
    return it != values_->end() && it->is_string() ? it->get<std::string>() : defaultValue;
}

bool SettingsStore::HasSetting(const std::string& name) const {
    return values_->contains(name);
}

// False when there was no such setting; the file keeps it until the next Save.
bool SettingsStore::RemoveSetting(const std::string& name) {
    return values_->erase(name) > 0;
}

void SettingsStore::RemoveAllSettings() {
    *values_ = nlohmann::json::object();
}

std::size_t SettingsStore::Count() const {
    return values_->size();
}

// Like the other setters, adds the name or replaces its value whatever type that had; the getters
// of the old type then return their default.
void SettingsStore::SetBool(const std::string& name, bool value) {
    (*values_)[name] = value;
}

void SettingsStore::SetInt(const std::string& name, int value) {
    (*values_)[name] = value;
}

void SettingsStore::SetFloat(const std::string& name, float value) {
    (*values_)[name] = value;
}

void SettingsStore::SetString(const std::string& name, const std::string& value) {
    (*values_)[name] = value;
}

}  // namespace framework
