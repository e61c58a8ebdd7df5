/*
 * Settles one device id at construction and holds it from then on. The constructor takes the first
 * source that serves: the override, the stored setting, or a fresh UUID that is written back and
 * saved. IsValid judges only the stored value, so an override passes unchecked.
 */
#include "framework/app/device_identity.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

#include "engine/core/log.h"

namespace framework {

DeviceIdentity::DeviceIdentity(SettingsStore& settings,
                               const std::optional<std::string>& override) {
    if (override) {
        id_ = *override;
        return;
    }
    id_ = settings.GetString(kSettingName);
    if (IsValid(id_)) {
        return;
    }
    if (!id_.empty()) {
        spdlog::warn("stored device id is not usable; a new one is made");
    }
    id_ = NewUuid();
    settings.SetString(kSettingName, id_);
    settings.Save();
}

bool DeviceIdentity::IsValid(std::string_view id) {
    // Bytes outside ASCII fail on either signedness of char: they are negative, or not below 127.
    return !id.empty() && id.size() <= kMaxLength &&
           std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c < 127; });
}

std::string DeviceIdentity::NewUuid() {
    std::random_device device;
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t word = device();
        for (std::size_t j = 0; j < 4; ++j) {
            bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
        }
    }
    // Keeps the low four random bits: 0xAB becomes 0x4B, so the third group of the text starts
    // with 4.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before these bytes give groups of 8-4-4-4-12 digits, 36 characters in all.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

}  // namespace framework
