/*
 * Builds one protobuf message per request and passes it to Send, the single way out to the
 * network. Send checks the hold flag first, then whether the channel found at construction is
 * still the registered one, and only then wraps command id and message in a ProtoPacket. A dropped
 * request is logged and forgotten: the caller gets no result and nothing is queued for later. The
 * hold flag lives outside the singleton, so Reset leaves it as it was.
 */
#include "game/network/client/client_api.h"

#include "engine/core/log.h"
#include "framework/network/network_channel.h"
#include "game/network/msg_helper.h"
#include "game/network/proto_packet.h"
#include "game/services/constant.h"
#include "game/services/game_entry.h"
#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "ptm/game.pb.h"
#include "ptm/lobby.pb.h"

namespace {

// Returned by reference, so that Instance can fill the pointer and Reset can empty it.
std::unique_ptr<ClientAPI>& Singleton() {
    static std::unique_ptr<ClientAPI> instance;
    return instance;
}

// Kept apart from the instance, so that a hold stays in force across Reset and can be set before
// the first Instance call.
bool& HeldFlag() {
    static bool held = false;
    return held;
}

// Used twice: once to bind the channel, then at each send to compare against the bound one.
framework::NetworkChannel* FindMainChannel() {
    if (!GameEntry::Ready()) {
        return nullptr;
    }
    return GameEntry::Network().GetNetworkChannel(Constant::Network::MainChannel);
}

}  // namespace

// The lookup happens once. If it gives null, requests are dropped until Reset makes way for a new
// instance, even if the channel appears later.
ClientAPI::ClientAPI() : mainChannel(FindMainChannel()) {}

ClientAPI& ClientAPI::Instance() {
    std::unique_ptr<ClientAPI>& instance = Singleton();
    if (!instance) {
        // The constructor is private, which std::make_unique could not reach.
        instance.reset(new ClientAPI());
    }
    return *instance;
}

// Destroys the object, so a reference kept from an earlier Instance call must not be used
// afterwards.
void ClientAPI::Reset() {
    Singleton().reset();
}

void ClientAPI::Hold(bool held) {
    HeldFlag() = held;
}

bool ClientAPI::Held() {
    return HeldFlag();
}

framework::NetworkChannel* ClientAPI::LiveChannel() const {
    // Only the addresses are compared; the bound pointer may refer to a destroyed channel and must
    // not be dereferenced before this test passes.
    if (mainChannel == nullptr || FindMainChannel() != mainChannel) {
        return nullptr;
    }
    return mainChannel;
}

void ClientAPI::Send(int cmd, std::shared_ptr<google::protobuf::Message> message) {
    if (HeldFlag()) {
        // Logged at debug level because drops are expected during a hold, unlike the missing
        // channel below. A null message is named by its command number.
        spdlog::debug("ClientAPI: reconnecting; {} dropped",
                      message ? message->GetDescriptor()->name() : std::to_string(cmd));
        return;
    }
    framework::NetworkChannel* channel = LiveChannel();
    if (channel == nullptr) {
        spdlog::warn("ClientAPI: no channel \"{}\"; {} dropped", Constant::Network::MainChannel,
                     message ? message->GetDescriptor()->name() : std::to_string(cmd));
        return;
    }
    // The message is moved only here, after the log lines that may still need its descriptor.
    channel->Send(std::make_unique<ProtoPacket>(cmd, std::move(message)));
}

void ClientAPI::RequestCheckVersion(const std::string& version) {
    auto message = std::make_shared<ptm::CheckGameVersionReq>();
    message->set_version(version);
    Send(ptm::Cmd_CheckGameVersionReq, std::move(message));
}

void ClientAPI::RequestSetPlayerName(const std::string& name) {
    auto message = std::make_shared<ptm::SetPlayerNameReq>();
    message->set_playername(name);
    Send(ptm::Cmd_SetPlayerNameReq, std::move(message));
}

// The message has no fields set; the command id alone carries the request.
void ClientAPI::RequestEnterWorld() {
    Send(ptm::Cmd_EnterCellReq, std::make_shared<ptm::EnterCellReq>());
}

void ClientAPI::RequestMove(std::shared_ptr<ptm::MoveReq> move) {
    Send(ptm::Cmd_MoveReq, std::move(move));
}

void ClientAPI::RequestDropBoom() {
    Send(ptm::Cmd_DropBoomReq, std::make_shared<ptm::DropBoomReq>());
}

void ClientAPI::RequestUseSkill(const glm::vec3& position, const glm::vec3& direction) {
    auto message = std::make_shared<ptm::UseSkillReq>();
    *message->mutable_usepoint() = MsgHelper::ToMsgVector3(position);
    *message->mutable_direction() = MsgHelper::ToMsgVector3(direction);
    Send(ptm::Cmd_UseSkillReq, std::move(message));
}

void ClientAPI::RequestTouchShield(std::uint64_t targetEntityId) {
    auto message = std::make_shared<ptm::TouchShieldReq>();
    message->set_targetentityid(targetEntityId);
    Send(ptm::Cmd_TouchShieldReq, std::move(message));
}

void ClientAPI::RequestTakeProp(std::uint64_t propEntityId) {
    auto message = std::make_shared<ptm::TakePropReq>();
    message->set_propentityid(propEntityId);
    Send(ptm::Cmd_TakePropReq, std::move(message));
}

void ClientAPI::RequestDetonateBoom(std::uint64_t boomEntityId) {
    auto message = std::make_shared<ptm::DetonateBoomReq>();
    message->set_boomentityid(boomEntityId);
    Send(ptm::Cmd_DetonateBoomReq, std::move(message));
}

void ClientAPI::RequestRelive() {
    Send(ptm::Cmd_ReliveReq, std::make_shared<ptm::ReliveReq>());
}

void ClientAPI::RequestRankBoardData() {
    Send(ptm::Cmd_RankBoardReq, std::make_shared<ptm::RankBoardReq>());
}

// A resId of -1, for example, goes out as 4294967295.
void ClientAPI::RequestAdReward(std::int32_t resId) {
    auto message = std::make_shared<ptm::AdRewardReq>();
    // The wire field is unsigned; the bits travel as they are.
    message->set_resid(static_cast<std::uint32_t>(resId));
    Send(ptm::Cmd_AdRewardReq, std::move(message));
}

void ClientAPI::RequestDebugAOIData() {
    Send(ptm::Cmd_DebugAOIReq, std::make_shared<ptm::DebugAOIReq>());
}

void ClientAPI::RequestDebugCmd(const std::string& cmd) {
    auto message = std::make_shared<ptm::DebugCmd>();
    message->set_cmd(cmd);
    Send(ptm::Cmd_DebugCmd, std::move(message));
}

void ClientAPI::RequestDebugCmd(std::shared_ptr<ptm::DebugCmd> cmd) {
    Send(ptm::Cmd_DebugCmd, std::move(cmd));
}
