#include "framework/ads/simulated_advert_screen.h"

#include <fmt/format.h>

#include <cmath>
#include <optional>
#include <string>

#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "framework/resource/font_resolver.h"

namespace framework {

namespace {

// The anchor serves as both the point on the parent and the widget's own pivot.
struct AdvertPlace {
    engine::Vector2 anchor;
    engine::Vector2 position;
    engine::Vector2 size;
};

engine::GameObject& AdvertWidget(engine::Scene& scene, engine::Transform& parent, const char* name,
                                 const AdvertPlace& place) {
    engine::GameObject& object = scene.CreateGameObject(name, &parent);
    auto& rect = object.AddComponent<engine::RectTransform>();
    // Equal anchors make sizeDelta the widget's plain size. With anchor (1, 1) and position (-40,
    // -30), the widget's corner sits 40 and 30 units in from the same corner of the parent.
    rect.anchorMin = rect.anchorMax = rect.pivot = place.anchor;
    rect.anchoredPosition = place.position;
    rect.sizeDelta = place.size;
    return object;
}

engine::Text& AdvertLabel(engine::GameObject& object, const engine::Font& font, int size,
                          std::string text) {
    auto& label = object.AddComponent<engine::Text>();
    label.font = font;
    label.fontSize = size;
    label.alignment = engine::TextAnchor::MiddleCenter;
    // Keeps the text out of UiSystem::Raycast, so the pointer finds the image behind it.
    label.raycastTarget = false;
    label.text = std::move(text);
    return label;
}

// A button with its caption on a child, which would otherwise catch the pointer itself.
engine::GameObject& AdvertButton(engine::Scene& scene, engine::Transform& parent, const char* name,
                                 const AdvertPlace& place, const engine::Font& font,
                                 std::string caption, std::function<void()> onClick) {
    engine::GameObject& object = AdvertWidget(scene, parent, name, place);
    object.AddComponent<engine::Image>().color = {0.93f, 0.93f, 0.95f, 1.0f};
    object.AddComponent<engine::Button>().AddListener(std::move(onClick));
    engine::GameObject& label = scene.CreateGameObject("Label", &object.GetTransform());
    label.AddComponent<engine::RectTransform>().Stretch();
    AdvertLabel(label, font, 28, std::move(caption)).color = {0.1f, 0.1f, 0.14f, 1.0f};
    return object;
}

// Update calls this for each part, so it calls SetActive only on a real change. A null object,
// from a handle that no longer resolves, is skipped.
void ShowPart(engine::GameObject* object, bool shown) {
    if (object != nullptr && object->ActiveSelf() != shown) {
        object->SetActive(shown);
    }
}

}  // namespace

SimulatedAdvertScreen& SimulatedAdvertScreen::Create(engine::Scene& scene,
                                                     SimulatedAdsBackend& backend) {
    // The match may fail; the labels then get a default Font instead of stopping the screen from
    // being built.
    const std::optional<FontFace> face = FontResolver::Match(FontResolver::kFallbackFamily);
    const engine::Font font =
        face ? engine::Font{face->file.string(), face->index} : engine::Font{};

    engine::GameObject& root = scene.CreateGameObject(RootName);
    root.AddComponent<engine::RectTransform>();
    auto& canvas = root.AddComponent<engine::Canvas>();
    // Gives the advert a sorting order of its own, which decides whether it is drawn above the
    // game's canvases.
    canvas.overrideSorting = true;
    canvas.sortingOrder = SortingOrder;
    root.AddComponent<engine::CanvasRaycaster>();
    engine::Transform& top = root.GetTransform();

    // Covers the game and catches every touch meant for it while an advert is on.
    engine::GameObject& backdrop = scene.CreateGameObject("Backdrop", &top);
    backdrop.AddComponent<engine::RectTransform>().Stretch();
    backdrop.AddComponent<engine::Image>().color = {0.05f, 0.06f, 0.1f, 0.97f};
    // The card is a child of the backdrop, so hiding the backdrop hides the card, its title and
    // the placement name too.
    engine::GameObject& card = AdvertWidget(scene, backdrop.GetTransform(), "Card",
                                            {{0.5f, 0.5f}, {0.0f, 0.0f}, {720, 320}});
    card.AddComponent<engine::Image>().color = {0.96f, 0.55f, 0.12f, 1.0f};
    AdvertLabel(
        AdvertWidget(scene, card.GetTransform(), "Title", {{0.5f, 0.5f}, {0, 40}, {680, 90}}), font,
        52, "Simulated advert");
    engine::Text& placement = AdvertLabel(
        AdvertWidget(scene, card.GetTransform(), "Placement", {{0.5f, 0.5f}, {0, -60}, {680, 50}}),
        font, 26, "");

    // The countdown and the close button share this corner because Update never shows both at
    // once.
    const AdvertPlace corner{{1.0f, 1.0f}, {-40.0f, -30.0f}, {260.0f, 64.0f}};
    // The countdown and both buttons are children of the root, not of the backdrop, so each can be
    // switched separately. Being created after the backdrop, they are meant to be drawn over it.
    engine::GameObject& countdown = AdvertWidget(scene, top, "Countdown", corner);
    engine::Text& countdownText = AdvertLabel(countdown, font, 30, "");
    engine::GameObject& skip =
        AdvertButton(scene, top, "SkipBtn", {{1.0f, 0.0f}, {-40.0f, 40.0f}, {220.0f, 64.0f}}, font,
                     "Skip", [&backend] { backend.Skip(); });
    engine::GameObject& close = AdvertButton(scene, top, "CloseBtn", corner, font, "Close",
                                             [&backend] { backend.Close(); });

    auto& screen = root.AddComponent<SimulatedAdvertScreen>();
    screen.backend_ = &backend;
    screen.backdrop_ = backdrop;
    screen.countdown_ = countdown;
    screen.skip_ = skip;
    screen.close_ = close;
    screen.countdownText_ = countdownText;
    screen.placementText_ = placement;
    // Only the parts are switched off. The root carries this component, whose Update has to switch
    // them on again.
    for (engine::GameObject* part : {&backdrop, &countdown, &skip, &close}) {
        part->SetActive(false);
    }
    scene.DontDestroyOnLoad(root);
    return screen;
}

void SimulatedAdvertScreen::Update() {
    // Each backend call takes the lock separately, so the worker may move on between them. If the
    // show starts waiting for Close halfway through, the parts catch up at the next Update.
    const std::optional<std::string> showing = backend_->Showing();
    const bool closing = showing && backend_->AwaitingClose();
    const bool watched = backend_->Settings().watched;
    ShowPart(backdrop_.Get(), showing.has_value());
    ShowPart(countdown_.Get(), showing && !closing);
    // An unwatched show gets a countdown but no skip button.
    ShowPart(skip_.Get(), showing && watched && !closing);
    ShowPart(close_.Get(), closing);
    if (!showing) {
        return;
    }
    if (engine::Text* text = placementText_.Get()) {
        text->text = *showing;
    }
    if (engine::Text* text = countdownText_.Get()) {
        // Rounding up shows 4.2 seconds as 5, so 0 appears only when no time is left.
        text->text =
            fmt::format("Ends in {} s", static_cast<int>(std::ceil(backend_->SecondsLeft())));
    }
}

}  // namespace framework
