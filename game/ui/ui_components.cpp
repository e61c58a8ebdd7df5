/*
 * Tells the component registry which game components exist and which of their members a template
 * may set. Each type is registered under a string name, followed by its members: Field for plain
 * values and Reference for links to other objects or components. Members that are filled in at run
 * time are left out. The strings are separate from the C++ names, so renaming a member alone does
 * not change the key that templates use.
 */
#include "game/ui/ui_components.h"

#include "engine/asset/component_type_builder.h"
#include "game/services/game_entry.h"
#include "game/ui/camera_follower.h"
#include "game/ui/cd_component.h"
#include "game/ui/debug_aoi.h"
#include "game/ui/joystick.h"
#include "game/ui/monetizatio_utility.h"
#include "game/ui/take_photo_in_game.h"
#include "game/ui/ui_drag_panel.h"
#include "game/ui/ui_game.h"
#include "game/ui/ui_loading.h"
#include "game/ui/ui_msg_box.h"
#include "game/ui/ui_pawn_top.h"
#include "game/ui/ui_pawn_top_item.h"
#include "game/ui/ui_rank_board.h"
#include "game/ui/ui_rank_item.h"
#include "game/ui/ui_red_alert.h"
#include "game/ui/ui_set_name_panel.h"

void RegisterGameUIComponents(engine::ComponentRegistry& registry) {
    registry.Register<GameEntry>("GameEntry")
        .Reference("initCamera", &GameEntry::initCamera)
        .Field("IsLocalServer", &GameEntry::IsLocalServer);
    // The key "hideOnAwak" is spelled like the member; templates have to use exactly this
    // spelling.
    registry.Register<UILoading>("UILoading")
        .Reference("slider", &UILoading::slider)
        .Field("hideOnAwak", &UILoading::hideOnAwak)
        .Reference("loadingText", &UILoading::loadingText)
        .Field("growthRate", &UILoading::growthRate);
    // MsgBoxManager updates an open box only if its form logic is a UIMsgBox, so the box's form
    // has to carry this component.
    registry.Register<UIMsgBox>("UIMsgBox")
        .Reference("content", &UIMsgBox::content)
        .Reference("okBtn", &UIMsgBox::okBtn);
    registry.Register<UISetNamePanel>("UISetNamePanel")
        .Reference("nameField", &UISetNamePanel::nameField)
        .Reference("warningObj", &UISetNamePanel::warningObj)
        .Reference("confirmBtn", &UISetNamePanel::confirmBtn);
    registry.Register<UIPawnTop>("UIPawnTop").Reference("itemTemplate", &UIPawnTop::itemTemplate);
    registry.Register<UIPawnTopItem>("UIPawnTopItem")
        .Reference("pawnName", &UIPawnTopItem::pawnName)
        .Reference("tapLab", &UIPawnTopItem::tapLab)
        .Reference("plate", &UIPawnTopItem::plate)
        .Field("heightOffset", &UIPawnTopItem::heightOffset);
    // The copy constructor of UIGame lists the same references by hand. A new one has to be added
    // in both places, or copied forms will lack it.
    registry.Register<UIGame>("UIGame")
        .Reference("joystick", &UIGame::joystick)
        .Reference("relivePanel", &UIGame::relivePanel)
        .Reference("cdComp", &UIGame::cdComp)
        .Reference("rankBoard", &UIGame::rankBoard)
        .Reference("dropBoomBtn", &UIGame::dropBoomBtn)
        .Reference("skillBtn", &UIGame::skillBtn)
        .Reference("reliveBtn", &UIGame::reliveBtn)
        .Reference("keepLyingBtn", &UIGame::keepLyingBtn)
        .Reference("reconnectingPanel", &UIGame::reconnectingPanel);
    registry.Register<CDComponent>("CDComponent")
        .Field("updateRate", &CDComponent::updateRate)
        .Reference("curBtn", &CDComponent::curBtn);
    // Has no members to set, but the registration is still what makes the type known by name.
    registry.Register<UIRankBoard>("UIRankBoard");
    registry.Register<UIRedAlert>("UIRedAlert")
        .Field("red", &UIRedAlert::red)
        .Field("green", &UIRedAlert::green)
        .Reference("alertTemplate", &UIRedAlert::alertTemplate)
        .Field("colorDuration", &UIRedAlert::colorDuration);
    registry.Register<UIRankItem>("UIRankItem");
    // A gameID set in a template wins over the build setting, because Start reads the setting only
    // when the field is empty. The reward callback is absent here as it is given at run time.
    registry.Register<MonetizatioUtility>("MonetizatioUtility")
        .Field("gameID", &MonetizatioUtility::gameID)
        .Field("rewardedPlacementId", &MonetizatioUtility::rewardedPlacementId)
        .Field("bannerPlacementId", &MonetizatioUtility::bannerPlacementId)
        .Field("placementId", &MonetizatioUtility::placementId);
    registry.Register<DebugAOI>("DebugAOI");
    // Takes no settings; the component decides in Awake whether it stays enabled.
    registry.Register<TakePhotoInGame>("TakePhotoInGame");
    // Only zeroPivot is authored. The rect reference and panel size are worked out in Awake, so
    // values for them would be overwritten.
    registry.Register<UIDragPanel>("UIDragPanel").Field("zeroPivot", &UIDragPanel::zeroPivot);
    registry.Register<Joystick>("Joystick")
        .Reference("followerTran", &Joystick::followerTran)
        .Field("moveMaxRadius", &Joystick::moveMaxRadius);
    registry.Register<CameraFollower>("CameraFollower")
        .Field("cameraHeight", &CameraFollower::cameraHeight);
}
