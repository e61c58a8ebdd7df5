#include "game/ui/ui_components.h"

#include "game/services/game_entry.h"
#include "game/ui/camera_follower.h"
#include "game/ui/joystick.h"
#include "game/ui/ui_drag_panel.h"
#include "game/ui/ui_game.h"
#include "game/ui/ui_loading.h"
#include "game/ui/ui_msg_box.h"
#include "game/ui/ui_pawn_top.h"
#include "game/ui/ui_set_name_panel.h"

void RegisterGameUIComponents(engine::ComponentRegistry& registry) {
    registry.Register<GameEntry>("GameEntry")
        .Reference("initCamera", &GameEntry::initCamera)
        .Field("IsLocalServer", &GameEntry::IsLocalServer);
    registry.Register<UILoading>("UILoading")
        .Reference("slider", &UILoading::slider)
        .Field("hideOnAwak", &UILoading::hideOnAwak)
        .Reference("loadingText", &UILoading::loadingText)
        .Field("growthRate", &UILoading::growthRate);
    registry.Register<UIMsgBox>("UIMsgBox")
        .Reference("content", &UIMsgBox::content)
        .Reference("okBtn", &UIMsgBox::okBtn);
    registry.Register<UISetNamePanel>("UISetNamePanel")
        .Reference("nameField", &UISetNamePanel::nameField)
        .Reference("warningObj", &UISetNamePanel::warningObj)
        .Reference("confirmBtn", &UISetNamePanel::confirmBtn);
    registry.Register<UIPawnTop>("UIPawnTop").Reference("itemTemplate", &UIPawnTop::itemTemplate);
    registry.Register<UIGame>("UIGame").Reference("joystick", &UIGame::joystick);
    registry.Register<UIDragPanel>("UIDragPanel").Field("zeroPivot", &UIDragPanel::zeroPivot);
    registry.Register<Joystick>("Joystick")
        .Reference("followerTran", &Joystick::followerTran)
        .Field("moveMaxRadius", &Joystick::moveMaxRadius);
    registry.Register<CameraFollower>("CameraFollower")
        .Field("cameraHeight", &CameraFollower::cameraHeight);
}
