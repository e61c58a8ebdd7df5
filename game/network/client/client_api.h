#pragma once

#include <google/protobuf/message.h>

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <string>

namespace ptm {
class DebugCmd;
class MoveReq;
}  // namespace ptm

namespace framework {
class NetworkChannel;
}

// Where game code turns an intention into a request to the server: each request builds its
// message and queues it, with its command id, on the channel "main". Fire-and-forget; the
// replies arrive as events.
class ClientAPI {
public:
    static ClientAPI& Instance();
    // Forgets the singleton, so that the next Instance looks the channel up again.
    static void Reset();
    // While held, requests are dropped: the link is being re-established and the server
    // takes nothing but the verify until it has answered it.
    static void Hold(bool held);
    static bool Held();

    // Queues the message on the channel found at creation; without one, drops it with a
    // warning.
    void Send(int cmd, std::shared_ptr<google::protobuf::Message> message);

    void RequestCheckVersion(const std::string& version);
    void RequestSetPlayerName(const std::string& name);
    void RequestEnterWorld();
    // Sends the given message unchanged.
    void RequestMove(std::shared_ptr<ptm::MoveReq> move);
    void RequestDropBoom();
    void RequestUseSkill(const glm::vec3& position, const glm::vec3& direction);
    void RequestTouchShield(std::uint64_t targetEntityId);
    void RequestTakeProp(std::uint64_t propEntityId);
    void RequestDetonateBoom(std::uint64_t boomEntityId);
    void RequestRelive();
    void RequestRankBoardData();
    void RequestAdReward(std::int32_t resId);
    void RequestDebugAOIData();
    void RequestDebugCmd(const std::string& cmd);
    // Sends the given message unchanged.
    void RequestDebugCmd(std::shared_ptr<ptm::DebugCmd> cmd);

private:
    ClientAPI();
    // The bound channel while the framework still holds it under its name; a restart
    // destroys the channel while this singleton lives on until the next Reset.
    framework::NetworkChannel* LiveChannel() const;

    framework::NetworkChannel* mainChannel = nullptr;
};
