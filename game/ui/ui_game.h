#pragma once

#include <any>
#include <memory>

#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "engine/ui/button.h"
#include "game/ui/cd_component.h"
#include "game/ui/joystick.h"
#include "game/ui/ui_form_base.h"
#include "game/ui/ui_rank_board.h"

class EventHelper;

// The in-game HUD: steers the local pawn, carries the bomb and skill buttons, refreshes the
// rank board and offers a relive for a rewarded video after death. Its timers are its own
// and stop when it closes.
class UIGame final : public engine::Cloneable<UIGame, UIFormBase> {
public:
    static constexpr float LoadingShare = 0.5f;
    static constexpr float RankTickSeconds = 2.0f;
    static constexpr float RelivePanelDelay = 3.0f;
    static constexpr float KeepLyingSeconds = 6.0f;
    static constexpr float SkillCooldownSeconds = 15.0f;

    // Set in the layout.
    engine::Ref<Joystick> joystick;
    engine::Ref<engine::GameObject> relivePanel;
    engine::Ref<CDComponent> cdComp;
    engine::Ref<UIRankBoard> rankBoard;
    engine::Ref<engine::Button> dropBoomBtn;
    engine::Ref<engine::Button> skillBtn;
    engine::Ref<engine::Button> reliveBtn;
    engine::Ref<engine::Button> keepLyingBtn;
    // The notice over the frozen world while the link is being re-established.
    engine::Ref<engine::GameObject> reconnectingPanel;

    std::unique_ptr<EventHelper> eventHelper;

    UIGame();
    ~UIGame() override;
    // A copy has its own subscriptions and timers, made when it opens.
    UIGame(const UIGame& other);

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;

    void OnClickDropBoom();
    void OnClickUseSkill();
    void OnClickRelive();
    void OnClickKeepLying();
    // The skill button's cooldown, for whatever casts the skill.
    void StartSkillCooldown();

    bool RelivePanelShown() const;

    // Shows or hides the reconnecting notice; while it shows, the stick and the buttons
    // take no input.
    void SetReconnecting(bool reconnecting);
    bool Reconnecting() const;

private:
    void GetRankDataTick();
    void OnRankBoardData(const framework::GameEventArgs& e);
    void OnPlayerDead(const framework::GameEventArgs& e);
    void ShowRelivePanel();
    void HideRelivePanel();
    void DelayRelive();

    engine::TimerId reliveDelay_ = 0;
};
