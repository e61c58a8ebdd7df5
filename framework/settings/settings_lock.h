#pragma once

#include <filesystem>
#include <optional>

namespace framework {

// Holds a settings file for one running client, so that a second client on the machine takes
// a device identity of its own. The lock is on "<file>.lock" beside it, because saving
// replaces the settings file itself; the system drops it when the process ends, however.
class SettingsLock {
public:
    static constexpr int kMaxInstances = 32;

    // The lock of `file`; nothing while another process holds it or when it cannot be made.
    static std::optional<SettingsLock> Acquire(const std::filesystem::path& file);
    // The first free of `file`, "<stem>-2<ext>", "<stem>-3<ext>", ... up to kMaxInstances.
    static std::optional<SettingsLock> AcquireNumbered(const std::filesystem::path& file);

    SettingsLock(SettingsLock&& other) noexcept;
    SettingsLock& operator=(SettingsLock&& other) noexcept;
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;
    ~SettingsLock();

    const std::filesystem::path& File() const { return file_; }

private:
    SettingsLock(std::filesystem::path file, int fd) : file_(std::move(file)), fd_(fd) {}

    std::filesystem::path file_;
    int fd_ = -1;
};

}  // namespace framework
