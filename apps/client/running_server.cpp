#include "running_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>

#include "framework/network/http_client.h"
#include "game/procedures/srv_status_res.h"

namespace {

constexpr std::chrono::milliseconds kStatusTimeout{1000};

bool TakesConnections(const std::string& address, std::uint16_t port) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1)
        return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0;
    ::close(fd);
    return connected;
}

}  // namespace

bool BlastgridServerAnswers(const std::string& address, std::uint16_t httpPort,
                            std::uint16_t gamePort) {
    framework::HttpClient client(address, httpPort);
    client.SetTimeout(kStatusTimeout);
    const framework::HttpReply reply = client.Post("/srvstatus", "", "application/json");
    if (!reply.ok)
        return false;
    std::string error;
    bool isNull = false;
    if (!SrvStatusRes::Parse(reply.body, error, isNull))
        return false;
    return TakesConnections(address, gamePort);
}
