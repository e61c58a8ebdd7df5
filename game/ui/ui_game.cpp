/*
 * Runs the in-game HUD: steering, the bomb and skill buttons, the rank board, the relive panel and
 * the reconnecting overlay. OnInit wires the buttons once, while OnOpen connects the form to the
 * player, the events, the timers and the ads, and OnClose undoes those connections so the instance
 * can be reused. A death starts a delay that shows the relive panel; from there a rewarded video
 * leads, through the ads callback, to the relive request. One timer id, reliveDelay_, covers every
 * delayed showing of that panel.
 */
#include "game/ui/ui_game.h"

#include "engine/ui/keyboard_stick.h"
#include "game/network/client/client_api.h"
#include "game/network/client/move_component.h"
#include "game/network/event_helper.h"
#include "game/services/connection_status.h"
#include "game/services/constant.h"
#include "game/services/game_entry.h"
#include "game/services/player_data.h"
#include "game/services/sound_configs.h"
#include "game/ui/monetizatio_utility.h"
#include "game/ui/ui_loading.h"
#include "game/world/entities/player_entity.h"
#include "ptm/game.pb.h"

namespace {

// Values of Propertys.State: a skill needs the normal one, a relive the dead one.
constexpr int kNormalStatus = 0;
constexpr int kDeadStatus = 2;
constexpr const char* kClickSound = "click";

}  // namespace

UIGame::UIGame() = default;

UIGame::~UIGame() = default;

// Copies only the layout references. The event helper and the relive timer belong to one open
// form, so a copy starts without them and gets its own when opened.
UIGame::UIGame(const UIGame& other)
    : Cloneable(other),
      joystick(other.joystick),
      relivePanel(other.relivePanel),
      cdComp(other.cdComp),
      rankBoard(other.rankBoard),
      dropBoomBtn(other.dropBoomBtn),
      skillBtn(other.skillBtn),
      reliveBtn(other.reliveBtn),
      keepLyingBtn(other.keepLyingBtn),
      reconnectingPanel(other.reconnectingPanel) {}

void UIGame::OnInit(const std::any& userData) {
    UIFormBase::OnInit(userData);
    // Once per pooled instance: a reopened form keeps its listeners.
    if (engine::Button* button = dropBoomBtn.Get()) {
        button->AddListener([this] { OnClickDropBoom(); });
    }
    if (engine::Button* button = skillBtn.Get()) {
        button->AddListener([this] { OnClickUseSkill(); });
    }
    if (engine::Button* button = reliveBtn.Get()) {
        button->AddListener([this] { OnClickRelive(); });
    }
    if (engine::Button* button = keepLyingBtn.Get()) {
        button->AddListener([this] { OnClickKeepLying(); });
    }
}

void UIGame::OnOpen(const std::any& userData) {
    UIFormBase::OnOpen(userData);
    PlayerEntity* player = PlayerData::Instance().Entity.Get();
    Joystick* stick = joystick.Get();
    if (stick != nullptr) {
        // Under --dev, letters are development keys.
        if (auto* keys = stick->GetGameObject().GetComponent<engine::KeyboardStick>()) {
            keys->arrowsOnly = GameEntry::Build().devMode;
        }
    }
    // Without a player or its move component no callback is registered, and the stick steers
    // nothing.
    if (stick != nullptr && player != nullptr && player->MoveComp() != nullptr) {
        // The stick reports a release when it is disabled, which may come after the pawn.
        stick->RegisterMoveCallBack([move = engine::Ref<MoveComponent>(player->MoveComp())](
                                        const engine::Vector2& drt, bool bStop) {
            if (MoveComponent* comp = move.Get()) {
                comp->LocalMoveCallback(drt, bStop);
            }
        });
    }

    using framework::GameEventArgs;
    // Made anew at each opening, because OnClose ends the previous helper's subscriptions.
    eventHelper = std::make_unique<EventHelper>(GameEntry::Event());
    eventHelper->Subscribe(Constant::EventDef::PlayerDead,
                           [this](void*, const GameEventArgs& e) { OnPlayerDead(e); });
    eventHelper->Subscribe(ptm::Cmd_RankBoardResp,
                           [this](void*, const GameEventArgs& e) { OnRankBoardData(e); });

    // The repeating timer first fires after a full interval, so this call fills the board right
    // away.
    GetRankDataTick();
    InvokeRepeating(RankTickSeconds, RankTickSeconds, [this] { GetRankDataTick(); });

    if (MonetizatioUtility* ads = MonetizatioUtility::Instance) {
        // The callback holds this form's pointer, so it must be taken back in OnClose.
        ads->SetRewardVideoCallback([this] { DelayRelive(); });
    }
    if (UILoading* loading = GameEntry::Loading()) {
        loading->AddTargetValue(LoadingShare);
    }
    // The link may have dropped while the form was opening.
    SetReconnecting(ConnectionStatus::Instance().state != ConnectionStatus::State::Connected);
}

void UIGame::OnClose(bool isShutdown, const std::any& userData) {
    if (eventHelper) {
        eventHelper->OnDestroy();
    }
    CancelInvoke();
    // CancelInvoke without an id stops all of the form's timers, so the stored id no longer refers
    // to anything.
    reliveDelay_ = 0;
    if (CDComponent* cd = cdComp.Get()) {
        cd->Stop();
    }
    if (Joystick* stick = joystick.Get()) {
        // Emptied before SetReconnecting below switches the stick, so nothing it reports from here
        // on reaches the pawn.
        stick->RegisterMoveCallBack({});
    }
    // The ads service outlives the form: a reward after a restart must not reach it.
    if (MonetizatioUtility* ads = MonetizatioUtility::Instance) {
        ads->SetRewardVideoCallback(nullptr);
    }
    // Both panels are put away so that a reopened instance does not start with an old one showing.
    HideRelivePanel();
    SetReconnecting(false);
    UIFormBase::OnClose(isShutdown, userData);
}

void UIGame::OnClickDropBoom() {
    if (Reconnecting()) {
        return;
    }
    if (PlayerEntity* player = PlayerData::Instance().Entity.Get()) {
        player->DropBoom();
    }
}

void UIGame::OnClickUseSkill() {
    PlayerEntity* player = PlayerData::Instance().Entity.Get();
    // Checked before anything is sent, so a refused press costs no cooldown.
    if (player == nullptr || Reconnecting() ||
        PlayerData::Instance().Propertys.State != kNormalStatus) {
        return;
    }
    const engine::Transform& pawn = player->GetTransform();
    ClientAPI::Instance().RequestUseSkill(pawn.Position(), pawn.EulerAngles());
    // Starts right after the request, without waiting for an answer.
    StartSkillCooldown();
}

void UIGame::StartSkillCooldown() {
    if (CDComponent* cd = cdComp.Get()) {
        cd->StartCounter(SkillCooldownSeconds);
    }
}

void UIGame::OnClickRelive() {
    SoundConfigs::PlayUI(kClickSound);
    // The panel can still be up when the player is no longer dead; then no video is shown.
    if (PlayerData::Instance().Propertys.State != kDeadStatus) {
        return;
    }
    if (MonetizatioUtility* ads = MonetizatioUtility::Instance) {
        // The return value is false in every case and says nothing. The relive follows only when
        // the reward callback runs DelayRelive.
        ads->ShowRewardedVideo();
    }
}

void UIGame::OnClickKeepLying() {
    SoundConfigs::PlayUI(kClickSound);
    HideRelivePanel();
    // HideRelivePanel has just cancelled any earlier delay, so overwriting the id loses no running
    // timer.
    reliveDelay_ = Invoke(KeepLyingSeconds, [this] { ShowRelivePanel(); });
}

bool UIGame::RelivePanelShown() const {
    const engine::GameObject* panel = relivePanel.Get();
    return panel != nullptr && panel->ActiveSelf();
}

void UIGame::SetReconnecting(bool reconnecting) {
    if (engine::GameObject* panel = reconnectingPanel.Get()) {
        panel->SetActive(reconnecting);
    }
    // A disabled stick reports its release, so the pawn stops where it is.
    if (Joystick* stick = joystick.Get()) {
        stick->SetEnabled(!reconnecting);
    }
    for (const engine::Ref<engine::Button>& ref :
         {dropBoomBtn, skillBtn, reliveBtn, keepLyingBtn}) {
        if (engine::Button* button = ref.Get()) {
            button->interactable = !reconnecting;
        }
    }
    // A cooldown under way keeps its button off.
    if (const CDComponent* cd = cdComp.Get(); cd != nullptr && cd->IsRunning()) {
        if (engine::Button* button = skillBtn.Get()) {
            button->interactable = false;
        }
    }
}

// The panel's active flag is the only record of this state. A layout without the panel therefore
// never counts as reconnecting, and the bomb and skill handlers do not refuse presses on that
// ground.
bool UIGame::Reconnecting() const {
    const engine::GameObject* panel = reconnectingPanel.Get();
    return panel != nullptr && panel->ActiveSelf();
}

void UIGame::GetRankDataTick() {
    ClientAPI::Instance().RequestRankBoardData();
}

void UIGame::OnRankBoardData(const framework::GameEventArgs& e) {
    const auto* resp = EventHelper::GetUserData<ptm::RankBoardResp>(e);
    // A missing board or an event without the expected data leaves the shown ranking as it is.
    if (UIRankBoard* board = rankBoard.Get(); board != nullptr && resp != nullptr) {
        board->UpdateData(*resp);
    }
}

void UIGame::OnPlayerDead(const framework::GameEventArgs&) {
    // A second death report restarts the wait instead of adding another timer.
    CancelInvoke(reliveDelay_);
    reliveDelay_ = Invoke(RelivePanelDelay, [this] { ShowRelivePanel(); });
}

void UIGame::ShowRelivePanel() {
    // The timer has fired, so its id is dropped; a later cancel must not act on a spent one.
    reliveDelay_ = 0;
    if (engine::GameObject* panel = relivePanel.Get()) {
        panel->SetActive(true);
    }
}

void UIGame::HideRelivePanel() {
    // Cancelling comes with hiding: a delay still running would bring the panel back after the
    // player relived or the form closed.
    CancelInvoke(reliveDelay_);
    reliveDelay_ = 0;
    if (engine::GameObject* panel = relivePanel.Get()) {
        panel->SetActive(false);
    }
}

// Runs as the ads callback once a rewarded video has finished. The panel goes away at once, before
// any answer to the request.
void UIGame::DelayRelive() {
    ClientAPI::Instance().RequestRelive();
    HideRelivePanel();
}
