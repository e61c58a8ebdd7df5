/*
 * Brings a lost server connection back in steps, driven by network events and by OnUpdate. A loss
 * takes OnLost to a retry pause; when the pause has run down, an attempt connects, verifies and,
 * if the world was asked for, enters it, until Playing reports success. A failed step returns to a
 * pause through ScheduleRetry, and a refused verify puts an HTTP login before the next connect.
 * The overall state sits in the ConnectionStatus singleton, while step_ holds the stage within one
 * attempt. Both have to be changed before a socket is closed, because the close may come back
 * through OnLost.
 */
#include "game/procedures/connection_keeper.h"

#include <cmath>
#include <system_error>

#include "engine/core/log.h"
#include "framework/network/network_events.h"
#include "game/network/client/client_api.h"
#include "game/network/network_channel_helper.h"
#include "game/procedures/procedure_login.h"
#include "game/services/constant.h"
#include "game/services/game_entry.h"
#include "game/services/player_data.h"
#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "ptm/lobby.pb.h"

namespace {

// The verify answer's Type for a pawn taken back.
constexpr std::uint32_t kResumedType = 1;

// Accepts a null channel, so callers can pass the result of Channel() straight in; a helper of
// another type also gives null.
NetworkChannelHelper* HelperOf(framework::NetworkChannel* channel) {
    return channel != nullptr ? dynamic_cast<NetworkChannelHelper*>(&channel->Helper()) : nullptr;
}

}  // namespace

ConnectionKeeper::ConnectionKeeper(Hooks hooks) : hooks_(std::move(hooks)) {
    // The status is a singleton that outlives the keeper, so a Failed left by an earlier one is
    // cleared here.
    SetState(ConnectionStatus::State::Connected);
    framework::NetworkChannel* channel = Channel();
    if (NetworkChannelHelper* helper = HelperOf(channel)) {
        helper->SetConnectionLost([this](const std::string& reason) { return OnLost(reason); });
        channel->SetHeartBeatInterval(HeartBeatSeconds);
    }
    using framework::GameEventArgs;
    eventHelper_ = std::make_unique<EventHelper>(GameEntry::Event());
    eventHelper_->Subscribe(framework::NetworkConnectedEventArgs::EventId,
                            [this](void*, const GameEventArgs& e) { OnConnected(e); });
    eventHelper_->Subscribe(framework::NetworkMissHeartBeatEventArgs::EventId,
                            [this](void*, const GameEventArgs& e) { OnMissHeartBeat(e); });
    eventHelper_->Subscribe(ptm::Cmd_ClientVertifySucceedRet,
                            [this](void*, const GameEventArgs& e) { OnVerified(e); });
    eventHelper_->Subscribe(ptm::Cmd_MRolePropsSyncClient,
                            [this](void*, const GameEventArgs& e) { OnPlayerData(e); });
}

// The login goes first, since its callback writes into this object. The loss callback also
// captures this and has to be taken off the channel's helper. The hold is not part of the keeper,
// so it is released here in case the link was still down.
ConnectionKeeper::~ConnectionKeeper() {
    login_.reset();
    eventHelper_->OnDestroy();
    if (NetworkChannelHelper* helper = HelperOf(Channel())) {
        helper->SetConnectionLost(nullptr);
    }
    ClientAPI::Hold(false);
}

framework::NetworkChannel* ConnectionKeeper::Channel() const {
    if (!GameEntry::Ready()) {
        return nullptr;
    }
    return GameEntry::Network().GetNetworkChannel(Constant::Network::MainChannel);
}

void ConnectionKeeper::SetState(ConnectionStatus::State state) {
    ConnectionStatus::Instance().state = state;
}

// While the link is down the wish is just remembered in wantEnter_, and OnPlayerData acts on it
// once the new session stands.
void ConnectionKeeper::RequestEnter() {
    wantEnter_ = true;
    if (State() == ConnectionStatus::State::Connected) {
        SendEnter();
    }
}

// enterSent_ keeps it to one request per connection, and StartAttempt clears it for the next. The
// wait is cleared before that check, so OnUpdate does not come back here each frame.
void ConnectionKeeper::SendEnter() {
    enterWaitLeft_.reset();
    if (enterSent_) {
        return;
    }
    enterSent_ = true;
    ClientAPI::Instance().RequestEnterWorld();
}

// On the first entry, with no reconnect running, step_ is None and this changes nothing but the
// wait.
void ConnectionKeeper::OnEntered() {
    enterWaitLeft_.reset();
    if (step_ == Step::Entering) {
        Playing();
    }
}

// What a loss means depends on the state: in Connected it starts a reconnect, during an attempt it
// ends that attempt, and after Failed it is ignored. In Connecting or Entering the attempt is
// simply repeated with the same token; in Verifying the token is taken as refused.
bool ConnectionKeeper::OnLost(const std::string& reason) {
    ConnectionStatus& status = ConnectionStatus::Instance();
    switch (status.state) {
        case ConnectionStatus::State::Failed:
            return true;
        case ConnectionStatus::State::Connected:
            break;
        case ConnectionStatus::State::Reconnecting:
        case ConnectionStatus::State::Relogin:
            if (step_ == Step::None) {
                // The close of a connection already given up.
                return true;
            }
            if (step_ == Step::Verifying) {
                // Closed before the verify was answered: the server does not know the token.
                spdlog::warn("reconnect: the server refused the session ({}); logging in again",
                             reason);
                needLogin_ = true;
                status.lastError = "verify refused: " + reason;
                step_ = Step::None;
                retryIn_ = backoff_.NextDelay();
                return true;
            }
            ScheduleRetry(reason);
            return true;
    }
    status.lastError = reason;
    SetState(ConnectionStatus::State::Reconnecting);
    ClientAPI::Hold(true);
    lostFor_ = 0.0;
    backoff_.Reset();
    step_ = Step::None;
    retryIn_ = backoff_.NextDelay();
    spdlog::warn("connection lost ({}); reconnecting in {} s", reason, *retryIn_);
    if (hooks_.onLost) {
        hooks_.onLost();
    }
    return true;
}

// step_ becomes None before the close, so that a loss reported by that close is ignored in OnLost
// instead of drawing a second delay from the backoff.
void ConnectionKeeper::ScheduleRetry(const std::string& reason) {
    ConnectionStatus::Instance().lastError = reason;
    step_ = Step::None;
    enterWaitLeft_.reset();
    retryIn_ = backoff_.NextDelay();
    if (framework::NetworkChannel* channel = Channel();
        channel != nullptr && channel->HasSocket()) {
        channel->Close();
    }
    spdlog::info("reconnect: {}; trying again in {} s", reason, *retryIn_);
}

void ConnectionKeeper::OnConnected(const framework::GameEventArgs& e) {
    framework::NetworkChannel* channel = Channel();
    const auto& connected = static_cast<const framework::NetworkConnectedEventArgs&>(e);
    // A connection already closed again (a peer that accepts and resets) was never verified:
    // its close is a plain failed attempt.
    if (channel == nullptr || connected.channel != channel || step_ != Step::Connecting ||
        !channel->Connected()) {
        return;
    }
    step_ = Step::Verifying;
    stepFor_ = 0.0;
    resumed_ = false;
    ProcedureLogin::SendVerify(*channel);
}

void ConnectionKeeper::OnMissHeartBeat(const framework::GameEventArgs& e) {
    framework::NetworkChannel* channel = Channel();
    const auto& missed = static_cast<const framework::NetworkMissHeartBeatEventArgs&>(e);
    if (channel == nullptr || missed.channel != channel ||
        State() != ConnectionStatus::State::Connected ||
        missed.missCount < MissedHeartBeatsForLoss) {
        return;
    }
    // The first miss is not counted as silence: three misses at a 2 s interval give (3 - 1) * 2,
    // reported as 4 s.
    const std::string reason =
        "no frame received for " +
        std::to_string(
            static_cast<int>(std::lround((missed.missCount - 1) * channel->HeartBeatInterval()))) +
        " s";
    // OnLost runs before the close, so the state is already Reconnecting with no step, and the
    // close's own report is dropped. The other way round, the close's reason could replace this
    // one.
    OnLost(reason);
    channel->Close();
}

void ConnectionKeeper::OnVerified(const framework::GameEventArgs& e) {
    const auto* message = EventHelper::GetUserData<ptm::ClientVertifySucceedRet>(e);
    if (message == nullptr || step_ != Step::Verifying) {
        return;
    }
    // Has to arrive before the player data, which reads resumed_ to choose between waiting and
    // asking. Without it the flag stays false and the session counts as a fresh one.
    resumed_ = message->type() == kResumedType;
}

void ConnectionKeeper::OnPlayerData(const framework::GameEventArgs& e) {
    const auto* message = EventHelper::GetUserData<ptm::MRolePropsSyncClient>(e);
    if (message == nullptr || step_ != Step::Verifying) {
        return;
    }
    ProcedureLogin::StorePlayerData(*message);
    // Released before the hook and SendEnter, since requests are dropped while the hold is on.
    ClientAPI::Hold(false);
    needLogin_ = false;
    if (hooks_.onSession) {
        hooks_.onSession();
    }
    if (!wantEnter_) {
        Playing();
        return;
    }
    step_ = Step::Entering;
    stepFor_ = 0.0;
    // A pawn taken back may be entered by the server unasked, so the request is put off; a fresh
    // pawn needs it at once.
    if (resumed_) {
        enterWaitLeft_ = ResumeEnterWaitSeconds;
    } else {
        SendEnter();
    }
}

// Ends the reconnect and counts it as a resume or a rejoin. The state is Connected before the hook
// runs, so the hook sees a working link.
void ConnectionKeeper::Playing() {
    ConnectionStatus& status = ConnectionStatus::Instance();
    step_ = Step::None;
    retryIn_.reset();
    enterWaitLeft_.reset();
    if (resumed_) {
        ++status.reconnects;
    } else {
        ++status.rejoins;
    }
    spdlog::info("reconnect: back in the game after {:.2f} s, {}", lostFor_,
                 resumed_ ? "the pawn taken back" : "with a fresh pawn");
    SetState(ConnectionStatus::State::Connected);
    if (hooks_.onPlaying) {
        hooks_.onPlaying();
    }
}

void ConnectionKeeper::OnUpdate(float realElapsedSeconds) {
    const ConnectionStatus::State state = State();
    if (state == ConnectionStatus::State::Connected || state == ConnectionStatus::State::Failed) {
        return;
    }
    // Counts from the loss across all attempts and is not restarted by a retry, so the 60 s limit
    // covers pauses, connects and logins together.
    lostFor_ += realElapsedSeconds;
    if (lostFor_ >= GiveUpSeconds) {
        GiveUp();
        return;
    }
    // While a login runs there is no step and no pause; the attempt limit does not apply to it,
    // but the limit above does.
    if (login_) {
        if (loginDone_.load(std::memory_order_acquire)) {
            TakeLogin();
        }
        return;
    }
    if (step_ != Step::None) {
        stepFor_ += realElapsedSeconds;
        // With 0.4 s frames the 1 s wait goes 0.6, 0.2, -0.2, and the request leaves in the third
        // frame. stepFor_ keeps counting meanwhile, which leaves about 4 s of the attempt for the
        // answer.
        if (enterWaitLeft_ && (*enterWaitLeft_ -= realElapsedSeconds) <= 0.0) {
            SendEnter();
        }
        if (stepFor_ >= AttemptSeconds) {
            ScheduleRetry("no answer within " + std::to_string(static_cast<int>(AttemptSeconds)) +
                          " s");
        }
        return;
    }
    if (retryIn_ && (*retryIn_ -= realElapsedSeconds) <= 0.0) {
        retryIn_.reset();
        StartAttempt();
    }
}

// needLogin_ stays set until a login succeeds, so after a failed one the next attempt logs in
// again instead of connecting with the refused token.
void ConnectionKeeper::StartAttempt() {
    if (needLogin_) {
        StartLogin();
        return;
    }
    framework::NetworkChannel* channel = Channel();
    if (channel == nullptr) {
        GiveUp();
        return;
    }
    SetState(ConnectionStatus::State::Reconnecting);
    step_ = Step::Connecting;
    stepFor_ = 0.0;
    enterSent_ = false;
    resumed_ = false;
    channel->Connect(ProcedureLogin::ServerAddress(), GameEntry::Build().gamePort);
}

void ConnectionKeeper::StartLogin() {
    SetState(ConnectionStatus::State::Relogin);
    const std::optional<std::string> body = ProcedureLogin::DeviceLoginBody();
    if (!body) {
        GiveUp();
        return;
    }
    // Cleared before the request starts; a true left from an earlier login would make the next
    // update take a reply that has not been written.
    loginDone_.store(false, std::memory_order_relaxed);
    try {
        login_ = std::make_unique<framework::HttpClient>(ProcedureLogin::ServerAddress(),
                                                         GameEntry::Build().httpPort);
        login_->SetTimeout(GameEntry::Build().loginTimeout);
        login_->PostAsync(ProcedureLogin::LoginPath, *body, ProcedureLogin::JsonContent,
                          [this](framework::HttpReply reply) {
                              loginReply_ = std::move(reply);
                              loginDone_.store(true, std::memory_order_release);
                          });
    } catch (const std::system_error& failure) {
        // Without this reset OnUpdate would go on waiting for a flag that nobody sets, until the
        // whole time limit ran out.
        login_.reset();
        ScheduleRetry(std::string("login not started: ") + failure.what());
    }
}

void ConnectionKeeper::TakeLogin() {
    login_.reset();
    const framework::HttpReply reply = std::move(loginReply_);
    if (!ProcedureLogin::TakeLoginReply(reply)) {
        ScheduleRetry("login failed: " +
                      (reply.error.empty() ? std::string("unreadable reply") : reply.error));
        return;
    }
    spdlog::info("reconnect: logged in again as UID {}", PlayerData::Instance().Login.UID);
    needLogin_ = false;
    // A zero pause is over at the next update, which then connects with the new token.
    retryIn_ = 0.0;
}

void ConnectionKeeper::GiveUp() {
    spdlog::error("reconnect: no connection for {} s; giving up", static_cast<int>(lostFor_));
    // Failed is set before the close, so OnLost ignores its report, and OnUpdate does nothing more
    // from here on.
    SetState(ConnectionStatus::State::Failed);
    step_ = Step::None;
    login_.reset();
    if (framework::NetworkChannel* channel = Channel();
        channel != nullptr && channel->HasSocket()) {
        channel->Close();
    }
    NetworkChannelHelper::NoticeDisconnect();
}
