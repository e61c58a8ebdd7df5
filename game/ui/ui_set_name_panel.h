#pragma once

#include <any>
#include <memory>
#include <string>

#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "game/network/event_helper.h"
#include "game/ui/ui_form_base.h"
#include "game/world/rules/player_name.h"

// The naming dialog: checks the typed name's length and sends it to the server; the server's
// plain acknowledgement closes it.
class UISetNamePanel final : public engine::Cloneable<UISetNamePanel, UIFormBase> {
public:
    static constexpr int minNameLength = PlayerName::kMinLength;
    static constexpr int maxNameLength = PlayerName::kMaxLength;

    // Set in the layout.
    engine::Ref<engine::InputField> nameField;
    engine::Ref<engine::GameObject> warningObj;
    engine::Ref<engine::Button> confirmBtn;

    UISetNamePanel() = default;
    // A copy has its own subscriptions, made when it opens.
    UISetNamePanel(const UISetNamePanel& other);

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;

    // Not empty and minNameLength to maxNameLength UTF-16 code units of well-formed UTF-8.
    static bool IsValidName(const std::string& name);

    void OnClickRequestSetName();
    void OnValueChange();

private:
    void OnServerError(const framework::GameEventArgs& e);

    std::unique_ptr<EventHelper> eventHelper;
};
