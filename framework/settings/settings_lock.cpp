/*
 * Gives one process exclusive use of a settings file through flock on a companion file. The open
 * descriptor is the lock: Acquire opens and locks it, moves hand it on, and closing it gives the
 * lock up.
 */
#include "framework/settings/settings_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <utility>

namespace framework {

std::optional<SettingsLock> SettingsLock::Acquire(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    // The lock file is not removed on release; a process could otherwise lock a new file of that
    // name while another still holds the old one.
    const std::filesystem::path lockFile = file.string() + ".lock";
    // O_CLOEXEC keeps the descriptor from programs started with exec, which would hold the lock
    // beyond this object's life.
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::nullopt;
    // LOCK_NB makes a held lock fail at once instead of waiting for its owner.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return SettingsLock(file, fd);
}

std::optional<SettingsLock> SettingsLock::AcquireNumbered(const std::filesystem::path& file) {
    if (auto lock = Acquire(file))
        return lock;
    // Tries at most 32 names, the plain one and 2 to 32. For "settings.json", n = 2 gives
    // "settings-2.json" in the same directory, locked through "settings-2.json.lock".
    for (int n = 2; n <= kMaxInstances; ++n) {
        std::filesystem::path numbered = file;
        numbered.replace_filename(file.stem().string() + "-" + std::to_string(n) +
                                  file.extension().string());
        if (auto lock = Acquire(numbered))
            return lock;
    }
    return std::nullopt;
}

// The source is left with -1, which means no lock, so its destructor does not close the descriptor
// taken over here.
SettingsLock::SettingsLock(SettingsLock&& other) noexcept
    : file_(std::move(other.file_)), fd_(std::exchange(other.fd_, -1)) {}

SettingsLock& SettingsLock::operator=(SettingsLock&& other) noexcept {
    // Without this check, a self-move would close the very lock it is meant to keep.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        file_ = std::move(other.file_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

SettingsLock::~SettingsLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

}  // namespace framework
