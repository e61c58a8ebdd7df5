#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/settings/settings_store.h"

namespace framework {

// The device's identifier: a random UUID made on the first run and kept in the settings
// store, unless the command line names another (several clients on one machine).
class DeviceIdentity {
public:
    static constexpr const char* kSettingName = "DeviceId";
    static constexpr std::size_t kMaxLength = 64;

    // An override is used as given and not stored.
    DeviceIdentity(SettingsStore& settings, const std::optional<std::string>& override);

    const std::string& Id() const { return id_; }

    // Printable ASCII without spaces, 1 to kMaxLength characters.
    static bool IsValid(std::string_view id);
    static std::string NewUuid();

private:
    std::string id_;
};

}  // namespace framework
