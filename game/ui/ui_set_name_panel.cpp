/*
 * Takes a name from the player and sends it to the server. OnInit wires the button and the field:
 * a click trims and checks the name, then either shows the warning or sends the request, and
 * typing hides the warning again. Between OnOpen and OnClose the panel listens for
 * ptm::Cmd_ServerError, whose answer decides whether it closes.
 */
#include "game/ui/ui_set_name_panel.h"

#include "engine/core/log.h"
#include "game/network/client/client_api.h"
#include "game/services/game_entry.h"
#include "game/services/sound_configs.h"
#include "game/world/rules/player_name.h"
#include "ptm/baseMsg.pb.h"

// The unique_ptr member rules out a default copy, so this one takes the layout references and
// leaves eventHelper null.
UISetNamePanel::UISetNamePanel(const UISetNamePanel& other)
    : Cloneable(other),
      nameField(other.nameField),
      warningObj(other.warningObj),
      confirmBtn(other.confirmBtn) {}

bool UISetNamePanel::IsValidName(const std::string& name) {
    return PlayerName::IsValid(name);
}

void UISetNamePanel::OnInit(const std::any& userData) {
    UIFormBase::OnInit(userData);
    if (engine::Button* button = confirmBtn.Get()) {
        button->AddListener([this] { OnClickRequestSetName(); });
    } else {
        spdlog::error("UISetNamePanel layout has no confirm button");
    }
    if (engine::InputField* field = nameField.Get()) {
        field->AddValueChangedListener([this](const std::string&) { OnValueChange(); });
    } else {
        spdlog::error("UISetNamePanel layout has no name field");
    }
}

void UISetNamePanel::OnOpen(const std::any& userData) {
    UIFormBase::OnOpen(userData);
    // Each opening gets a fresh helper, which replaces the one left from the opening before.
    eventHelper = std::make_unique<EventHelper>(GameEntry::Event());
    eventHelper->Subscribe(ptm::Cmd_ServerError,
                           [this](void*, const framework::GameEventArgs& e) { OnServerError(e); });
}

void UISetNamePanel::OnClose(bool isShutdown, const std::any& userData) {
    UIFormBase::OnClose(isShutdown, userData);
    // The helper is null when the panel has never been opened.
    if (eventHelper) {
        eventHelper->OnDestroy();
    }
}

void UISetNamePanel::OnClickRequestSetName() {
    SoundConfigs::PlayUI("click");
    const engine::InputField* field = nameField.Get();
    // The trimmed text is both what is checked and what is sent. A missing field gives an empty
    // name, which is refused like any other invalid one.
    const std::string name = PlayerName::Trim(field != nullptr ? field->Value() : std::string());
    engine::GameObject* warning = warningObj.Get();
    if (!IsValidName(name)) {
        if (warning != nullptr) {
            warning->SetActive(true);
        }
        return;
    }
    if (warning != nullptr) {
        warning->SetActive(false);
    }
    // The panel stays open after sending; OnServerError closes it.
    ClientAPI::Instance().RequestSetPlayerName(name);
}

void UISetNamePanel::OnValueChange() {
    engine::GameObject* warning = warningObj.Get();
    if (warning != nullptr && warning->ActiveSelf()) {
        warning->SetActive(false);
    }
}

void UISetNamePanel::OnServerError(const framework::GameEventArgs& e) {
    const auto* message = EventHelper::GetUserData<ptm::ServerError>(e);
    // This message reports success too, as NoneError. With any other code the panel stays open for
    // another try.
    if (message != nullptr && message->errcode() == ptm::NoneError) {
        Close();
    }
}
