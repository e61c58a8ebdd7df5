/*
 * Extends the pawn with what only the local player has: the camera reference, an audio listener,
 * death and tap notices, bomb dropping and development keys. The overrides run the base version
 * first, except OnHide, which removes the listener before the base lets go of the record. bLive is
 * cleared on death and set again only by SetLive or a new show, so a State back at 0 is not enough
 * for IsLive.
 */
#include "game/world/entities/player_entity.h"

#include "engine/input/input_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "game/network/client/client_api.h"
#include "game/network/event_args.h"
#include "game/services/constant.h"
#include "game/services/game_entry.h"
#include "game/services/player_data.h"
#include "game/services/sound_configs.h"

void PlayerEntity::OnShow(const std::any& userData) {
    PawnEntity::OnShow(userData);
    bLive = true;
    // The pawn starts with steering refused, so the local player has to be allowed explicitly.
    SetCanMove(true);
    engine::GameObject* camera = GetGameObject().GetScene().FindWithTag(Constant::Tag::GameCamera);
    mainCamera = camera != nullptr ? camera->GetComponent<engine::Camera>() : nullptr;
    GameEntry::Event().Fire(this, std::make_shared<EventArgs>(Constant::EventDef::PlayerEntityShow,
                                                              EventUserData(this)));
    listener = &GetGameObject().AddComponent<engine::AudioListener>();
}

void PlayerEntity::OnHide(bool isShutdown, const std::any& userData) {
    if (engine::AudioListener* ear = listener.Get()) {
        // Each show adds a listener, so the old one is destroyed here or they would pile up on a
        // reused object.
        GetGameObject().GetScene().Destroy(*ear);
    }
    listener = nullptr;
    PawnEntity::OnHide(isShutdown, userData);
}

void PlayerEntity::OnUpdate(float elapsedSeconds, float realElapsedSeconds) {
    PawnEntity::OnUpdate(elapsedSeconds, realElapsedSeconds);
    if (GameEntry::Build().devMode) {
        DevelopmentKeys();
    }
}

void PlayerEntity::DevelopmentKeys() {
    const auto* input = App().services().Get<engine::InputSystem>();
    if (input == nullptr) {
        return;
    }
    // The keys form one chain, so at most one acts per frame, with P before D before C.
    if (input->GetKeyDown(engine::Key::P)) {
        PawnInvisible();
    } else if (input->GetKeyDown(engine::Key::D)) {
        if (PlayerEntity* player = PlayerData::Instance().Entity.Get()) {
            player->DropBoom();
        }
    } else if (input->GetKeyDown(engine::Key::C)) {
        auto cmd = std::make_shared<ptm::DebugCmd>();
        cmd->set_cmd("Role");
        cmd->set_val(5);
        ClientAPI::Instance().RequestDebugCmd(std::move(cmd));
    }
}

void PlayerEntity::OnPropertyChange(const std::string& propName, const PropertyValue& newValue,
                                    const std::optional<PropertyValue>& oldValue) {
    // On a role change the base refreshes Cfg, so the comparisons below use the new role's row.
    PawnEntity::OnPropertyChange(propName, newValue, oldValue);
    // Handled before the Cfg test, so a death is announced even if the role has no row.
    if (propName == "State") {
        if (Property->State == 2) {
            bLive = false;
            GameEntry::Event().Fire(
                this, std::make_shared<EventArgs>(Constant::EventDef::PlayerDead, EventUserData()));
        }
        return;
    }
    if (Cfg == nullptr) {
        return;
    }
    if (propName == "Speed") {
        const auto* previous = oldValue.has_value() ? std::get_if<float>(&*oldValue) : nullptr;
        // Only a rise away from the base speed is shown. With a base of 4, going from 4 to 5 gives
        // the notice, while 6 to 5 and 3 to 4 do not. With no previous float the value counts as a
        // rise.
        const bool faster = previous == nullptr || Property->Speed > *previous;
        if (Cfg->BaseSpeed != static_cast<double>(Property->Speed) && faster) {
            topPanel.ShowTap(PawnNotice::Speed);
        }
    } else if (propName == "Count") {
        // Unlike speed, a drop below the base count shows the notice as well.
        if (static_cast<std::int64_t>(Property->Count) != Cfg->BaseCount) {
            topPanel.ShowTap(PawnNotice::Count);
        }
    } else if (propName == "Power") {
        if (static_cast<std::int64_t>(Property->Power) != Cfg->BasePower) {
            topPanel.ShowTap(PawnNotice::Power);
        }
    }
}

void PlayerEntity::SetLive(std::int32_t roleID) {
    PawnEntity::SetLive(roleID);
    bLive = true;
}

void PlayerEntity::DropBoom() {
    // A frozen or dead player drops nothing, and neither sound nor request goes out. Otherwise the
    // sound plays at once, without waiting for an answer.
    if (Property == nullptr || Property->State != 0) {
        return;
    }
    SoundConfigs::PlaySound("dropbomb", GetGameObject().GetTransform().Position());
    ClientAPI::Instance().RequestDropBoom();
}

void PlayerEntity::KillOther(const PawnEntity& touched) {
    if (touched.State() == 1 && State() == 0) {
        topPanel.ShowTap(PawnNotice::Kill);
    }
}
