#include "server/descriptor_limit.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/core/log.h"

namespace DescriptorLimit {

namespace {
// The HTTP service's connections, the database's files, listeners, logs and the event loop.
constexpr std::uint64_t kReserved = 320;
}  // namespace

Limits RaiseSoftToHard() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        spdlog::warn("descriptors: cannot read the limit: {}", std::strerror(errno));
        return {};
    }
    const rlim_t before = limit.rlim_cur;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            spdlog::warn("descriptors: cannot raise the soft limit {} to {}: {}", before,
                         limit.rlim_max, std::strerror(errno));
            limit.rlim_cur = before;
        }
    }
    spdlog::info("descriptors: soft limit {} (was {}), hard limit {}", limit.rlim_cur, before,
                 limit.rlim_max);
    return {limit.rlim_cur, limit.rlim_max};
}

std::size_t ConnectionCap(std::size_t wanted, std::uint64_t softLimit) {
    // A small limit keeps half for the rest rather than leaving no room for clients.
    const std::uint64_t room = softLimit > 2 * kReserved ? softLimit - kReserved : softLimit / 2;
    return static_cast<std::size_t>(std::min<std::uint64_t>(wanted, room));
}

}  // namespace DescriptorLimit
