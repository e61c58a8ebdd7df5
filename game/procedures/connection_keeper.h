#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/network/http_client.h"
#include "framework/network/network_channel.h"
#include "framework/network/retry_backoff.h"
#include "game/network/event_helper.h"
#include "game/services/connection_status.h"

// Keeps the game's channel "main" through a dropped connection: it connects again with a
// growing pause, proves the session with the login it has, logs in again over HTTP when the
// server refuses that token, and shows the disconnect box only when a minute has gone by
// without success. Requests wait (are dropped) until the server has answered the verify.
class ConnectionKeeper {
public:
    static constexpr double FirstRetrySeconds = 0.25;
    static constexpr double LongestRetrySeconds = 4.0;
    static constexpr double GiveUpSeconds = 60.0;
    // An attempt (connect, verify, enter) that takes longer is abandoned for the next one.
    static constexpr double AttemptSeconds = 5.0;
    // While the keeper runs, a heartbeat goes this often; this many intervals in a row
    // without any frame received mean a stalled link.
    static constexpr float HeartBeatSeconds = 2.0f;
    static constexpr int MissedHeartBeatsForLoss = 3;
    // A pawn taken back in the world comes with its EnterCellOk; the enter request goes only
    // when none has come after this long.
    static constexpr double ResumeEnterWaitSeconds = 1.0;

    struct Hooks {
        // The link is lost: the world stands still and takes no input.
        std::function<void()> onLost;
        // The server has answered the verify (the player's ids and record are stored): the
        // old view goes and the local pawn takes the session's server id.
        std::function<void()> onSession;
        // Entered again: play goes on.
        std::function<void()> onPlaying;
    };

    explicit ConnectionKeeper(Hooks hooks);
    ~ConnectionKeeper();
    ConnectionKeeper(const ConnectionKeeper&) = delete;
    ConnectionKeeper& operator=(const ConnectionKeeper&) = delete;

    // The game is ready to enter the world: the enter request goes now, or once the link is
    // back. At most one goes per connection, since the server closes on a second.
    void RequestEnter();
    // The server's EnterCellOk arrived.
    void OnEntered();
    void OnUpdate(float realElapsedSeconds);

    ConnectionStatus::State State() const { return ConnectionStatus::Instance().state; }

private:
    enum class Step { None, Connecting, Verifying, Entering };

    framework::NetworkChannel* Channel() const;
    bool OnLost(const std::string& reason);
    void OnConnected(const framework::GameEventArgs& e);
    void OnMissHeartBeat(const framework::GameEventArgs& e);
    void OnVerified(const framework::GameEventArgs& e);
    void OnPlayerData(const framework::GameEventArgs& e);
    void StartAttempt();
    void StartLogin();
    void TakeLogin();
    void ScheduleRetry(const std::string& reason);
    void SendEnter();
    void Playing();
    void GiveUp();
    void SetState(ConnectionStatus::State state);

    Hooks hooks_;
    std::unique_ptr<EventHelper> eventHelper_;
    framework::RetryBackoff backoff_{FirstRetrySeconds, LongestRetrySeconds};
    Step step_ = Step::None;
    double lostFor_ = 0.0;
    double stepFor_ = 0.0;
    std::optional<double> retryIn_;
    std::optional<double> enterWaitLeft_;
    bool needLogin_ = false;
    bool wantEnter_ = false;
    bool enterSent_ = false;
    bool resumed_ = false;
    // Written once by the login's thread, then the flag (release); read after it (acquire).
    framework::HttpReply loginReply_;
    std::atomic<bool> loginDone_{false};
    // Last, so that it goes first: its thread writes into the members above.
    std::unique_ptr<framework::HttpClient> login_;
};
