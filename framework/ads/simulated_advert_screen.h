#pragma once

#include <limits>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "engine/ui/text.h"
#include "framework/ads/simulated_ads_backend.h"

namespace engine {
class Scene;
}

namespace framework {

// What a person sees of the simulated service's full-screen adverts, above every form: the
// placement, a countdown, Skip while it runs and Close once it has run. Unattended adverts
// show the countdown only. Scripts press "AdsScreen/SkipBtn" and "AdsScreen/CloseBtn".
class SimulatedAdvertScreen final
    : public engine::Cloneable<SimulatedAdvertScreen, engine::Component> {
public:
    static constexpr const char* RootName = "AdsScreen";
    // Above every form, whatever the depths of their groups.
    static constexpr int SortingOrder = std::numeric_limits<int>::max();

    // Builds the screen as a root object of `scene` that survives scene loads; it shows
    // itself while `backend` shows an advert. The backend outlives the scene.
    static SimulatedAdvertScreen& Create(engine::Scene& scene, SimulatedAdsBackend& backend);

    void Update() override;

private:
    SimulatedAdsBackend* backend_ = nullptr;
    engine::Ref<engine::GameObject> backdrop_;
    engine::Ref<engine::GameObject> countdown_;
    engine::Ref<engine::GameObject> skip_;
    engine::Ref<engine::GameObject> close_;
    engine::Ref<engine::Text> countdownText_;
    engine::Ref<engine::Text> placementText_;
};

}  // namespace framework
