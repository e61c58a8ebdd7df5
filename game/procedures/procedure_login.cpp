/*
 * Takes the player from a server status check to a verified game connection, then moves on to the
 * lobby. The status request runs asynchronously and hands its result to OnUpdate through atomic
 * flags; a failed request is repeated after a growing or reset backoff delay held in retryIn. A
 * good status leads to a blocking web login, whose token and uid are stored before the game
 * channel connects. From there events carry the flow: connected, verify sent, player data stored,
 * version checked. The version answer sets bLoginSuccessed, and the next OnUpdate changes state.
 */
#include "game/procedures/procedure_login.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>

#include <cmath>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "framework/app/web_address_opener.h"
#include "framework/network/network_events.h"
#include "framework/procedure/procedure_manager.h"
#include "game/network/client/client_api.h"
#include "game/network/network_channel_helper.h"
#include "game/network/proto_packet.h"
#include "game/procedures/login_res.h"
#include "game/procedures/procedure_lobby.h"
#include "game/services/constant.h"
#include "game/services/game_entry.h"
#include "game/services/player_data.h"
#include "game/ui/msg_box_manager.h"
#include "game/ui/ui_loading.h"
#include "ptm/baseMsg.pb.h"
#include "ptm/lobby.pb.h"

namespace {

constexpr const char* kJson = ProcedureLogin::JsonContent;

// The result includes the surrounding quotes, so LoginBody adds none: the value x"y comes back as
// "x\"y".
std::string JsonString(const std::string& value) {
    // Replace rather than throw on bytes that are not UTF-8: the value still cannot break out.
    return engine::DumpJson(value, -1, engine::InvalidUtf8::Replace);
}

// A null onOk becomes an empty OkCallback, as for the server's status message.
void ShowBox(const std::string& content, std::function<void()> onOk) {
    MsgBoxParam param;
    param.Content = content;
    param.OkCallback = std::move(onOk);
    MsgBoxManager::Instance().Show(param);
}

}  // namespace

std::string ProcedureLogin::LoginBody(const std::string& deviceId, const std::string& password) {
    return "{\"User\":" + JsonString(deviceId) + ", \"Password\":" + JsonString(password) + "}";
}

// Quotes become spaces before the trim, so outer ones vanish while an inner one leaves a space.
// For a space, a quote, a b, a quote and a space, first is 2 and last is 4, which gives the three
// characters "a b". Text of nothing but quotes and white space gives an empty string.
std::string ProcedureLogin::CleanDownloadUrl(const std::string& url) {
    std::string cleaned = url;
    for (char& c : cleaned) {
        if (c == '"') {
            c = ' ';
        }
    }
    constexpr const char* kSpace = " \t\r\n\f\v";
    const auto first = cleaned.find_first_not_of(kSpace);
    if (first == std::string::npos) {
        return {};
    }
    const auto last = cleaned.find_last_not_of(kSpace);
    return cleaned.substr(first, last - first + 1);
}

// Without a stored setting the remote address is used. OnEnter reads it once into srvAddr, so the
// status request, the web login and the game channel share one host.
std::string ProcedureLogin::ServerAddress() {
    const BuildSettings& build = GameEntry::Build();
    return GameEntry::Setting().GetBool(Constant::Setting::IsLocalModel, false)
               ? build.localSrvAddr
               : build.remoteSrvAddr;
}

void ProcedureLogin::OnEnter(framework::ProcedureManager& owner) {
    ProcedureBase::OnEnter(owner);
    srvAddr = ServerAddress();
    // State left from an earlier entry is cleared before StartRequestSrvStatus below, because the
    // callback may publish a result as soon as the request is posted.
    bLoginSuccessed = false;
    srvStatus.reset();
    bServerValid.store(false, std::memory_order_relaxed);
    bStatusFailed.store(false, std::memory_order_relaxed);
    statusBackoff.Reset();
    retryIn.reset();
    bShowedUnreachable = false;

    eventHelper = std::make_unique<EventHelper>(GameEntry::Event());
    eventHelper->Subscribe(framework::NetworkConnectedEventArgs::EventId,
                           [this](void*, const framework::GameEventArgs& e) { OnConnected(e); });
    eventHelper->Subscribe(
        ptm::Cmd_ClientVertifySucceedRet,
        [this](void*, const framework::GameEventArgs& e) { OnVertifySucceed(e); });
    eventHelper->Subscribe(ptm::Cmd_MRolePropsSyncClient,
                           [this](void*, const framework::GameEventArgs& e) { OnPlayerData(e); });
    eventHelper->Subscribe(ptm::Cmd_CheckGameVersionResp,
                           [this](void*, const framework::GameEventArgs& e) { OnCheckVersion(e); });
    StartRequestSrvStatus();
}

// The client is a member because the request outlives this call. A retry replaces it after the
// previous attempt has reported its failure, so one status request is in progress at a time.
void ProcedureLogin::StartRequestSrvStatus() {
    try {
        statusClient =
            std::make_unique<framework::HttpClient>(srvAddr, GameEntry::Build().httpPort);
        // A server that never answers is retried like one that refuses.
        statusClient->SetTimeout(std::chrono::milliseconds(StatusTimeoutMs));
        statusClient->PostAsync("/srvstatus", "", kJson, [this](framework::HttpReply reply) {
            SrvStatusCallback(std::move(reply));
        });
    } catch (const std::exception& failure) {
        spdlog::error("{}", failure.what());
    }
}

void ProcedureLogin::SrvStatusCallback(framework::HttpReply reply) {
    if (!reply.ok) {
        // The text is written before the release store; the acquire load in UpdateStatusRetry then
        // sees it complete, even from another thread. The same pairing guards srvStatus and
        // bServerValid.
        statusFailure = std::move(reply.error);
        bStatusFailed.store(true, std::memory_order_release);
        return;
    }
    std::string error;
    bool isNull = false;
    std::optional<SrvStatusRes> parsed = SrvStatusRes::Parse(reply.body, error, isNull);
    // A null reply counts as an answer too: srvStatus stays empty and OnUpdate logs
    // StatusErrorText instead of logging in.
    if (parsed || isNull) {
        srvStatus = std::move(parsed);
        bServerValid.store(true, std::memory_order_release);
        return;
    }
    spdlog::error("SrvStatusCallback");
    spdlog::error("{}", error);
}

// An empty retryIn means no retry is waiting. With 2.0 s left and a frame of 0.5 s, 1.5 s remain
// and the notice is refreshed; with 0.3 s left the same frame drops below zero, clears retryIn and
// sends the request again.
void ProcedureLogin::UpdateStatusRetry(float realElapsedSeconds) {
    if (bStatusFailed.load(std::memory_order_acquire)) {
        bStatusFailed.store(false, std::memory_order_relaxed);
        retryIn = statusBackoff.NextDelay();
        spdlog::warn("SrvStatusCallback: {}; retrying in {} s", statusFailure, *retryIn);
    }
    if (!retryIn) {
        return;
    }
    *retryIn -= realElapsedSeconds;
    if (*retryIn > 0.0) {
        ShowUnreachable();
        return;
    }
    retryIn.reset();
    StartRequestSrvStatus();
}

// Needs retryIn to hold a value, which the caller ensures. It runs in each waiting frame, so the
// displayed countdown follows the remaining time.
void ProcedureLogin::ShowUnreachable() {
    UILoading* loading = GameEntry::Loading();
    if (loading == nullptr) {
        return;
    }
    bShowedUnreachable = true;
    std::string text = GameEntry::Localization().GetString(UnreachableKey);
    // Rounding up shows 1.2 s as 2 and keeps the count at 1 or more while time remains.
    const std::pair<const char*, std::string> fields[] = {
        {"{0}", srvAddr + ":" + std::to_string(GameEntry::Build().httpPort)},
        {"{1}", std::to_string(static_cast<int>(std::ceil(*retryIn)))},
    };
    for (const auto& [field, value] : fields) {
        // The first occurrence of a field is filled in; a translation without the field is left as
        // it is.
        if (const auto at = text.find(field); at != std::string::npos) {
            text.replace(at, std::string_view(field).size(), value);
        }
    }
    loading->ShowNotice(text);
}

void ProcedureLogin::OnUpdate(framework::ProcedureManager& owner, float elapsedSeconds,
                              float realElapsedSeconds) {
    ProcedureBase::OnUpdate(owner, elapsedSeconds, realElapsedSeconds);
    // Checked first, and followed by a return, so no status or login work runs after the state
    // change.
    if (bLoginSuccessed) {
        owner.ChangeState<ProcedureLobby>();
        return;
    }
    UpdateStatusRetry(realElapsedSeconds);
    if (!bServerValid.load(std::memory_order_acquire)) {
        return;
    }
    // Cleared before the result is handled, so one answer starts at most one login attempt.
    bServerValid.store(false, std::memory_order_relaxed);
    if (bShowedUnreachable) {
        // The caption said the server could not be reached: it is loading again.
        bShowedUnreachable = false;
        if (UILoading* loading = GameEntry::Loading()) {
            loading->Show();
        }
    }
    // Moving from an optional leaves it holding a moved-from value, hence the explicit reset.
    const std::optional<SrvStatusRes> status = std::move(srvStatus);
    srvStatus.reset();
    if (!status) {
        spdlog::error(StatusErrorText);
        return;
    }
    // A non-zero status shows the server's own text and ends the attempt; no login request is
    // sent.
    if (status->Status != 0) {
        ShowBox(status->Content, nullptr);
        return;
    }
    // The login post is made inside this call, so the frame waits for the reply, bounded by
    // loginTimeout.
    if (!WebRequestLogin()) {
        ShowLoginFailed();
    }
}

void ProcedureLogin::ShowLoginFailed() {
    ShowBox(LoginFailedText, [] { GameEntry::Restart(); });
}

std::optional<std::string> ProcedureLogin::DeviceLoginBody() {
    const framework::DeviceIdentity* device = GameEntry::Device();
    if (device == nullptr) {
        spdlog::error("WebRequestLogin: no device identifier");
        return std::nullopt;
    }
    return LoginBody(device->Id(), GameEntry::Build().loginPassword);
}

// The error starts as the transport's text and Parse may replace it, so the log names whichever
// step failed. PlayerData is changed only after a successful parse.
bool ProcedureLogin::TakeLoginReply(const framework::HttpReply& reply) {
    std::string error = reply.error;
    std::optional<LoginRes> login;
    if (reply.ok) {
        login = LoginRes::Parse(reply.body, error);
    }
    if (!login) {
        spdlog::error("WebRequestLogin: {}", error);
        return false;
    }
    LoginData& data = PlayerData::Instance().Login;
    data.Token = login->Token;
    data.UID = login->UID;
    data.LobbyAddr = login->LobbyAddr;
    return true;
}

bool ProcedureLogin::WebRequestLogin() {
    const std::optional<std::string> body = DeviceLoginBody();
    if (!body) {
        return false;
    }
    framework::HttpClient client(srvAddr, GameEntry::Build().httpPort);
    client.SetTimeout(GameEntry::Build().loginTimeout);
    // The order matters: the reply's token and uid must be stored before connecting, since
    // SendVerify reads them. A failed reply skips the connection.
    return TakeLoginReply(client.Post(LoginPath, *body, kJson)) && VertifyClient();
}

// True means that connecting has been started; the outcome arrives later as an event handled by
// OnConnected.
bool ProcedureLogin::VertifyClient() {
    in_addr parsed{};
    if (inet_pton(AF_INET, srvAddr.c_str(), &parsed) != 1) {
        spdlog::error("VertifyClient: '{}' is not an IPv4 address", srvAddr);
        return false;
    }
    ClientAPI::Reset();
    framework::NetworkChannelManager& network = GameEntry::Network();
    mainChannel = network.CreateNetworkChannel(
        Constant::Network::MainChannel, std::make_unique<NetworkChannelHelper>(GameEntry::Event()));
    if (mainChannel == nullptr) {
        return false;
    }
    mainChannel->Connect(srvAddr, GameEntry::Build().gamePort);
    return true;
}

// Reads the token and uid that TakeLoginReply stored, so the web login must have succeeded first.
void ProcedureLogin::SendVerify(framework::NetworkChannel& channel) {
    auto request = std::make_shared<ptm::ClientVertifyReq>();
    request->set_source(0);
    request->set_token(PlayerData::Instance().Login.Token);
    request->set_uid(PlayerData::Instance().Login.UID);
    channel.Send(std::make_unique<ProtoPacket>(ptm::Cmd_ClientVertifyReq, std::move(request)));
}

void ProcedureLogin::OnConnected(const framework::GameEventArgs&) {
    if (mainChannel != nullptr) {
        SendVerify(*mainChannel);
    }
}

// Nothing is needed from this answer; the flow continues when the role data reaches OnPlayerData.
void ProcedureLogin::OnVertifySucceed(const framework::GameEventArgs&) {}

void ProcedureLogin::OnPlayerData(const framework::GameEventArgs& e) {
    const auto* message = EventHelper::GetUserData<ptm::MRolePropsSyncClient>(e);
    if (message == nullptr) {
        return;
    }
    // The data is stored before the version request, so PlayerData is filled by the time the
    // answer can let the player into the lobby.
    StorePlayerData(*message);
    ClientAPI::Instance().RequestCheckVersion(GameEntry::Version);
    if (UILoading* loading = GameEntry::Loading()) {
        loading->AddTargetValue(0.1f);
    }
}

void ProcedureLogin::StorePlayerData(const ptm::MRolePropsSyncClient& message) {
    PlayerData& player = PlayerData::Instance();
    player.EntityId = message.entityid();
    player.EntityDBID = message.entitydbid();
    const std::string& data = message.data();
    // The string is a byte buffer that may contain zeros, so its length comes from size(). The
    // span copies nothing and is valid only while the message lives.
    player.Propertys.UpdateData(
        message.num(), std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}

void ProcedureLogin::OnCheckVersion(const framework::GameEventArgs& e) {
    const auto* message = EventHelper::GetUserData<ptm::CheckGameVersionResp>(e);
    if (message == nullptr) {
        return;
    }
    if (message->errcode() == ptm::NoneError) {
        // Only a flag is set here; the state change waits for OnUpdate rather than happening
        // inside event delivery.
        bLoginSuccessed = true;
        return;
    }
    const std::string url = CleanDownloadUrl(message->androiddownloadurl());
    // The address is captured by value because the message may be gone when the button is pressed.
    // The procedure stays in login.
    ShowBox(NewVersionText, [url] { framework::OpenWebAddress(url); });
}

void ProcedureLogin::OnLeave(framework::ProcedureManager& owner, bool isShutdown) {
    ProcedureBase::OnLeave(owner, isShutdown);
    if (eventHelper) {
        eventHelper->OnDestroy();
    }
    // The request's callback holds this procedure, so its client goes when the state is left. The
    // main channel is not closed here, as the following procedures go on using the connection.
    statusClient.reset();
    UnloadSceneClear();
}
