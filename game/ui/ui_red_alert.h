#pragma once

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"

namespace engine {
class Scene;
}

// A list of one-line alerts that stack upwards and fade out; the developer tools post their
// results through it.
class UIRedAlert final : public engine::Cloneable<UIRedAlert, engine::Component> {
public:
    static constexpr int SortingOrder = 32760;
    static constexpr float Gap = 10.0f;

    struct ShowParam {
        ShowParam(std::string content, bool isError)
            : Content(std::move(content)), IsError(isError) {}
        std::string Content;
        bool IsError;
    };

    // Set in the layout.
    engine::Color red{0.85f, 0.1f, 0.1f, 0.85f};
    engine::Color green{0.1f, 0.6f, 0.25f, 0.85f};
    engine::Ref<engine::GameObject> alertTemplate;
    float colorDuration = 3.0f;

    std::vector<engine::Ref<engine::GameObject>> itemList;
    float itemHeight = 0.0f;

    void Start() override;
    void Update() override;
    void Show(const ShowParam& param);
    // Shows an alert on the scene's list, when one is open (the HUD's); else nothing.
    static void Post(engine::Scene& scene, const std::string& content, bool isError);

private:
    void MoveUp();
    void Measure();

    std::uint64_t startFrame_ = 0;
    bool measured_ = false;
};
