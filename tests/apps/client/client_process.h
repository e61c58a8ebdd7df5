#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// What end-to-end tests need to run the client and the server as processes on loopback.
namespace client_process {

// A port that was free a moment ago.
inline int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

inline std::string ReadAll(FILE* pipe) {
    std::string output;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        output += buffer.data();
    }
    return output;
}

inline int ExitStatus(int raw) {
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// A state dump as JSON; discarded (not an object) while the client has not finished writing it.
inline nlohmann::json ReadDump(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

// The dump's entity with this server id, or null.
inline const nlohmann::json* EntityIn(const nlohmann::json& state, const nlohmann::json& serverId) {
    for (const auto& entity : state["entities"]) {
        if (entity["server_id"] == serverId) {
            return &entity;
        }
    }
    return nullptr;
}

// The dump's entity for the local player, or null.
inline const nlohmann::json* PlayerIn(const nlohmann::json& state) {
    for (const auto& entity : state["entities"]) {
        if (entity["logic"] == "PlayerEntity") {
            return &entity;
        }
    }
    return nullptr;
}

}  // namespace client_process
