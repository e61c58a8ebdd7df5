/*
 * Brings the loaded template to life: Start copies its block and pawn into a scene and wires the
 * button, and Update moves the progress bar and the cooldown on each frame. The click listener and
 * Update share cooldown_: a click sets it to its full length, and Update counts it down and shows
 * it on the button. Objects are looked up by path, and a part whose object is missing is skipped.
 */
#include "apps/demo/showroom/showroom.h"

#include <cmath>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_system.h"
#include "engine/core/application.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/text_graphic.h"

namespace {

constexpr int kGrid = 9;
constexpr float kCooldownSeconds = 2.0f;

// Null when the path leads nowhere; callers test for that before using the object.
engine::GameObject* Child(const engine::GameObject& root, const char* path) {
    engine::Transform* t = root.GetTransform().Find(path);
    return t ? &t->GetGameObject() : nullptr;
}

}  // namespace

void Showroom::Start() {
    engine::GameObject& root = GetGameObject();
    engine::Scene& scene = GetScene();
    for (engine::TextGraphic* t : root.GetComponentsInChildren<engine::TextGraphic>(true))
        t->font = font;

    // Pillars on every other cell, like the arena's fixed blocks.
    if (engine::GameObject* block = Child(root, "Block")) {
        for (int x = 0; x < kGrid; ++x) {
            for (int z = 0; z < kGrid; ++z) {
                // Odd indices 1, 3, 5 and 7 on both axes give 16 blocks. Subtracting kGrid / 2,
                // which is 4, centres them, and cells are 2 units apart, so they stand at -6, -2,
                // 2 and 6.
                if (x % 2 == 1 && z % 2 == 1) {
                    const engine::Vector3 p{static_cast<float>(x - kGrid / 2) * 2.0f, 0.0f,
                                            static_cast<float>(z - kGrid / 2) * 2.0f};
                    scene.Instantiate(*block, p, engine::quat::Identity, &root.GetTransform())
                        .SetActive(true);
                }
            }
        }
    }
    if (engine::GameObject* pawn = Child(root, "Pawn")) {
        // Start and end of each pawn's walk. The coordinates are multiples of 2, as on the block
        // grid, and each lane changes along one axis only.
        const engine::Vector3 lanes[][2] = {
            {{-8, 0, -6}, {8, 0, -6}}, {{-6, 0, 8}, {-6, 0, -8}}, {{8, 0, 2}, {-8, 0, 2}}};
        int i = 0;
        for (const auto& lane : lanes) {
            engine::GameObject& p =
                scene.Instantiate(*pawn, lane[0], engine::quat::Identity, &root.GetTransform());
            p.SetActive(true);
            // Only the second pawn keeps its shield. The increment happens here, before the tween
            // reads i, so the three tweens get 5, 6 and 7 and the pawns do not move in step.
            if (i++ != 1) {
                if (engine::GameObject* shield = Child(p, "Shield"))
                    shield->SetActive(false);
            }
            // With -1 loops and Yoyo the pawn walks back and forth without end.
            engine::TweenMove(p.GetTransform(), lane[1], 4.0f + static_cast<float>(i))
                ->SetLoops(-1, engine::LoopType::Yoyo);
        }
    }
    if (engine::GameObject* button = Child(root, "Canvas/ClickButton")) {
        button->GetComponent<engine::Button>()->AddListener([this] {
            ++clicks_;
            cooldown_ = kCooldownSeconds;
            if (engine::GameObject* label = Child(GetGameObject(), "Canvas/Clicks"))
                label->GetComponent<engine::Text>()->text = "Clicks: " + std::to_string(clicks_);
            // Looked up at each click; without an audio system the click still counts and starts
            // the cooldown.
            if (auto* audio = App().services().Get<engine::AudioSystem>()) {
                if (!clickSound.empty())
                    audio->Backend().Play(-1, clickSound, {});
            }
        });
    }
}

void Showroom::Update() {
    const float dt = GetTime().DeltaTime();
    engine::GameObject& root = GetGameObject();
    if (engine::GameObject* bar = Child(root, "Canvas/Progress")) {
        auto* slider = bar->GetComponent<engine::Slider>();
        // Fills over four seconds, then starts again.
        slider->SetValue(slider->value >= 1.0f ? 0.0f : slider->value + dt / 4.0f);
    }
    // Clamped at zero so that the overlay's share stays within 0 to 1: half a second after a
    // click, 1.5 of 2 seconds remain and the overlay is filled to 0.75.
    cooldown_ = std::max(0.0f, cooldown_ - dt);
    if (engine::GameObject* overlay = Child(root, "Canvas/ClickButton/Cooldown"))
        overlay->GetComponent<engine::Image>()->fillAmount = cooldown_ / kCooldownSeconds;
    // Comes after the countdown, so the button is usable again in the same frame in which the
    // cooldown reaches zero.
    if (engine::GameObject* button = Child(root, "Canvas/ClickButton"))
        button->GetComponent<engine::Button>()->interactable = cooldown_ <= 0.0f;
}
