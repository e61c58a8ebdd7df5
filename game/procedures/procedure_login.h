#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "framework/network/http_client.h"
#include "framework/network/network_channel.h"
#include "framework/network/retry_backoff.h"
#include "game/network/event_helper.h"
#include "game/procedures/procedure_base.h"
#include "game/procedures/srv_status_res.h"

namespace ptm {
class MRolePropsSyncClient;
}

// Logging in: asks the server whether it is open, logs the device in over HTTP, opens the
// channel "main", proves the session with the login token, takes the player's record,
// checks the client version and moves on to the lobby.
class ProcedureLogin final : public ProcedureBase {
public:
    static constexpr int StatusTimeoutMs = 5000;
    static constexpr const char* LoginFailedText = "网络连接超时";
    static constexpr const char* NewVersionText = "游戏有新的版本";
    static constexpr const char* StatusErrorText = "请求服务器状态错误";
    // Dictionary key of the loading caption while the status request is retried: {0} is the
    // server's address, {1} the seconds until the next try.
    static constexpr const char* UnreachableKey = "UILoading.Unreachable";
    static constexpr const char* LoginPath = "/login";
    static constexpr const char* JsonContent = "application/json";
    static constexpr double FirstRetrySeconds = 1.0;
    static constexpr double LongestRetrySeconds = 8.0;

    void OnEnter(framework::ProcedureManager& owner) override;
    void OnUpdate(framework::ProcedureManager& owner, float elapsedSeconds,
                  float realElapsedSeconds) override;
    void OnLeave(framework::ProcedureManager& owner, bool isShutdown) override;

    // The body of the HTTP login: {"User":<device id>, "Password":<password>}, each value a
    // JSON string, so that no character of either can change the document.
    static std::string LoginBody(const std::string& deviceId, const std::string& password);
    // The download address of the new-version box: quotes become spaces, then trimmed.
    static std::string CleanDownloadUrl(const std::string& url);

    const std::string& SrvAddr() const { return srvAddr; }

    // The server host that "IsLocalModel" chooses.
    static std::string ServerAddress();
    // The body of the HTTP login for this device; empty (logged) without a device identifier.
    static std::optional<std::string> DeviceLoginBody();
    // Parses the HTTP login reply into PlayerData.Login; false (logged) when it does not parse.
    static bool TakeLoginReply(const framework::HttpReply& reply);
    // Proves the session on the channel with PlayerData.Login.
    static void SendVerify(framework::NetworkChannel& channel);
    // The player's own entity ids and property record from the server.
    static void StorePlayerData(const ptm::MRolePropsSyncClient& message);

private:
    void StartRequestSrvStatus();
    void SrvStatusCallback(framework::HttpReply reply);
    // A status request that reached no server is tried again, and the caption says so.
    void UpdateStatusRetry(float realElapsedSeconds);
    void ShowUnreachable();
    bool WebRequestLogin();
    bool VertifyClient();
    void ShowLoginFailed();

    void OnConnected(const framework::GameEventArgs& e);
    void OnVertifySucceed(const framework::GameEventArgs& e);
    void OnPlayerData(const framework::GameEventArgs& e);
    void OnCheckVersion(const framework::GameEventArgs& e);

    std::string srvAddr;
    // Written once by the status request's thread, then the flag (release); read by the
    // main thread only after it sees the flag (acquire).
    std::optional<SrvStatusRes> srvStatus;
    std::atomic<bool> bServerValid{false};
    // Written once by the status request's thread, then the flag (release), as above.
    std::string statusFailure;
    std::atomic<bool> bStatusFailed{false};
    framework::RetryBackoff statusBackoff{FirstRetrySeconds, LongestRetrySeconds};
    // Seconds until the status request is tried again; none while one is under way.
    std::optional<double> retryIn;
    bool bShowedUnreachable = false;
    bool bLoginSuccessed = false;
    framework::NetworkChannel* mainChannel = nullptr;
    std::unique_ptr<EventHelper> eventHelper;
    // Last, so that it goes first: the status request's thread writes into the members above.
    std::unique_ptr<framework::HttpClient> statusClient;
};
