#include "game/ui/ui_set_name_panel.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include <spdlog/spdlog.h>

#include "game/network/client/client_api.h"
#include "game/services/game_entry.h"
#include "game/services/sound_configs.h"
#include "ptm/baseMsg.pb.h"

namespace {

struct CodePoint {
    char32_t value;
    std::size_t size;
};

// One well-formed UTF-8 sequence at `at`: no overlong forms, no surrogates.
std::optional<CodePoint> Decode(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
    const std::uint8_t lead = byte(0);
    std::size_t size = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        return CodePoint{lead, 1};
    } else if ((lead & 0xE0) == 0xC0) {
        size = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        size = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        size = 4;
        value = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (at + size > text.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < size; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        value = value << 6 | (byte(i) & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[size] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    return CodePoint{value, size};
}

// Unicode white space, the ideographic space of Chinese input methods included; the server
// trims the same set.
bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The name without the white space before and after it.
std::string TrimName(const std::string& name) {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool seen = false;
    for (std::size_t at = 0; at < name.size();) {
        const std::optional<CodePoint> cp = Decode(name, at);
        const std::size_t size = cp ? cp->size : 1;
        if (!cp || !IsWhiteSpace(cp->value)) {
            if (!seen) {
                begin = at;
                seen = true;
            }
            end = at + size;
        }
        at += size;
    }
    return seen ? name.substr(begin, end - begin) : std::string();
}

}  // namespace

UISetNamePanel::UISetNamePanel(const UISetNamePanel& other)
    : Cloneable(other),
      nameField(other.nameField),
      warningObj(other.warningObj),
      confirmBtn(other.confirmBtn) {}

bool UISetNamePanel::IsValidName(const std::string& name) {
    int units = 0;
    for (std::size_t at = 0; at < name.size();) {
        const std::optional<CodePoint> cp = Decode(name, at);
        // Text that is no UTF-8 could not be sent as a name at all.
        if (!cp) {
            return false;
        }
        units += cp->value > 0xFFFF ? 2 : 1;
        at += cp->size;
    }
    return units >= minNameLength && units <= maxNameLength;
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
    eventHelper = std::make_unique<EventHelper>(GameEntry::Event());
    eventHelper->Subscribe(ptm::Cmd_ServerError,
                           [this](void*, const framework::GameEventArgs& e) { OnServerError(e); });
}

void UISetNamePanel::OnClose(bool isShutdown, const std::any& userData) {
    UIFormBase::OnClose(isShutdown, userData);
    if (eventHelper) {
        eventHelper->OnDestroy();
    }
}

void UISetNamePanel::OnClickRequestSetName() {
    SoundConfigs::PlayUI("click");
    const engine::InputField* field = nameField.Get();
    const std::string name = TrimName(field != nullptr ? field->Value() : std::string());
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
    if (message != nullptr && message->errcode() == ptm::NoneError) {
        Close();
    }
}
