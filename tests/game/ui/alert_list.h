#pragma once

#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ui/ui_red_alert.h"

// An alert list like the HUD's, for tools that post to it; needs the "UI" sound group.
inline UIRedAlert& MakeAlertList(engine::Scene& scene) {
    engine::GameObject& list = scene.CreateGameObject("RedAlert");
    list.AddComponent<engine::RectTransform>();
    engine::GameObject& item = scene.CreateGameObject("Template", &list.GetTransform());
    item.AddComponent<engine::RectTransform>().sizeDelta = {300.0f, 40.0f};
    item.AddComponent<engine::Image>();
    scene.CreateGameObject("Label", &item.GetTransform()).AddComponent<engine::Text>();
    UIRedAlert& alerts = list.AddComponent<UIRedAlert>();
    alerts.alertTemplate = item;
    return alerts;
}

// The texts of the alerts shown, the errors' or the others'; by colour, as they fade.
inline std::vector<std::string> AlertTexts(const UIRedAlert& alerts, bool isError) {
    std::vector<std::string> texts;
    for (const auto& item : alerts.itemList) {
        const engine::Color color = item->GetComponent<engine::Image>()->color;
        if ((engine::Vector3(color) == engine::Vector3(alerts.red)) == isError) {
            texts.push_back(item->GetComponentInChildren<engine::Text>()->text);
        }
    }
    return texts;
}
