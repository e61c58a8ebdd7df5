/*
 * Turns the live state of the HUD, ads, pawn labels and alerts into JSON by reading it, without
 * changing the scene. Each section looks its source up anew on every call, so nothing is cached
 * between dumps. A missing HUD or ads wrapper gives JSON null, while missing label or alert forms
 * give an empty array. References inside a form are checked one by one, so a partly built or
 * partly destroyed form still yields a dump.
 */
#include "game/ui/hud_dump.h"

#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_graphic.h"
#include "game/ui/monetizatio_utility.h"
#include "game/ui/ui_game.h"
#include "game/ui/ui_pawn_top.h"
#include "game/ui/ui_red_alert.h"

namespace {

// An empty reference reads as an empty string, so a row keeps all its keys even when a label is
// missing.
std::string TextOf(const engine::Ref<engine::Text>& label) {
    const engine::Text* text = label.Get();
    return text != nullptr ? text->text : std::string();
}

// Slots with an empty reference are skipped, so a row's index in the array can be lower than its
// slot's index. No board gives an empty array, not null.
nlohmann::json RankRows(const UIRankBoard* board) {
    nlohmann::json rows = nlohmann::json::array();
    if (board == nullptr) {
        return rows;
    }
    for (const engine::Ref<UIRankItem>& slot : board->itemList) {
        if (const UIRankItem* item = slot.Get()) {
            rows.push_back({{"num", TextOf(item->numLab)},
                            {"name", TextOf(item->nameLab)},
                            {"score", TextOf(item->scoreLab)}});
        }
    }
    return rows;
}

}  // namespace

nlohmann::json HudDump::HudSection(const engine::Scene& scene) {
    const UIGame* hud = scene.FindObjectOfType<UIGame>();
    if (hud == nullptr) {
        // The null pointer converts to a JSON null.
        return nullptr;
    }
    // Without the cooldown component the fill reads 0 and the overlay false, the same values as
    // after a finished cooldown.
    const CDComponent* cd = hud->cdComp.Get();
    const engine::Button* skill = hud->skillBtn.Get();
    const engine::Image* overlay = cd != nullptr ? cd->fillImage.Get() : nullptr;
    // A braced list of pairs that each start with a string becomes a JSON object, not an array.
    return {{"relive_panel", hud->RelivePanelShown()},
            {"skill_fill", cd != nullptr ? cd->FillAmount() : 0.0f},
            {"skill_interactable", skill != nullptr && skill->interactable},
            {"skill_overlay", overlay != nullptr && overlay->Enabled()},
            {"rank", RankRows(hud->rankBoard.Get())},
            {"reconnecting", hud->Reconnecting()}};
}

nlohmann::json HudDump::AdsSection() {
    const MonetizatioUtility* ads = MonetizatioUtility::Instance;
    if (ads == nullptr) {
        return nullptr;
    }
    return {{"ready", ads->RewardedReady()}, {"shows", ads->Shows()}, {"rewards", ads->Rewards()}};
}

nlohmann::json HudDump::LabelsSection(const engine::Scene& scene) {
    nlohmann::json labels = nlohmann::json::array();
    const UIPawnTop* form = scene.FindObjectOfType<UIPawnTop>();
    if (form == nullptr) {
        return labels;
    }
    for (const engine::Ref<UIPawnTopItem>& ref : form->Items()) {
        const UIPawnTopItem* item = ref.Get();
        if (item == nullptr) {
            continue;
        }
        // The dumped rectangle includes the item's vertical offset: a min.y of 100 with an offset
        // of 20 is written as 120. The size is unaffected.
        const engine::Rect& rect = item->Anchor().rect;
        // An empty tap text is written as null, so a reader can tell it from real text.
        const std::string tap = item->TapText();
        labels.push_back(
            {{"entity", item->OwnerId()},
             {"name", TextOf(item->pawnName)},
             {"tap", tap.empty() ? nlohmann::json(nullptr) : nlohmann::json(tap)},
             {"rect", {rect.min.x, rect.min.y + item->Offset(), rect.size.x, rect.size.y}},
             {"alpha", item->Alpha()}});
    }
    return labels;
}

nlohmann::json HudDump::AlertsSection(const engine::Scene& scene) {
    nlohmann::json alerts = nlohmann::json::array();
    const UIRedAlert* list = scene.FindObjectOfType<UIRedAlert>();
    if (list == nullptr) {
        return alerts;
    }
    for (const engine::Ref<engine::GameObject>& ref : list->itemList) {
        const engine::GameObject* item = ref.Get();
        // The list may still hold references to alerts that are gone; these are left out.
        if (item == nullptr) {
            continue;
        }
        // The text and the alpha come from this one graphic, and the height from the item's own
        // transform. A missing part gives an empty string or 0 rather than dropping the alert.
        const auto* text = item->GetComponentInChildren<engine::TextGraphic>(true);
        const auto* rect = item->GetComponent<engine::RectTransform>();
        alerts.push_back({{"text", text != nullptr ? text->text : std::string()},
                          {"y", rect != nullptr ? rect->anchoredPosition.y : 0.0f},
                          {"alpha", text != nullptr ? text->color.a : 0.0f}});
    }
    return alerts;
}
