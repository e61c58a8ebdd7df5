#pragma once

#include <nlohmann/json.hpp>

#include "engine/scene/scene.h"

// What the state dump shows of the game's forms and the ads wrapper; null when absent.
namespace HudDump {

nlohmann::json HudSection(const engine::Scene& scene);
nlohmann::json AdsSection();
nlohmann::json LabelsSection(const engine::Scene& scene);
nlohmann::json AlertsSection(const engine::Scene& scene);

}  // namespace HudDump
