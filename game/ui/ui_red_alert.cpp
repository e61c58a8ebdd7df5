/*
 * Shows short coloured messages that pile up and fade. Post finds the alert list in the scene and
 * calls Show, which pushes the earlier alerts up, clones the template and starts the fades. When
 * the image's fade completes, the clone is destroyed and leaves itemList. The distance of each
 * push depends on itemHeight, which Measure takes from the template once.
 */
#include "game/ui/ui_red_alert.h"

#include "engine/core/application.h"
#include "engine/core/time.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_graphic.h"
#include "game/services/sound_configs.h"
#include "game/ui/ui_form_base.h"

namespace {

// Fades one graphic's alpha to 0 with a cubic ease-in; stops if the graphic goes.
engine::Tween* FadeOut(engine::TweenManager& tweens, engine::Graphic& graphic, float duration) {
    // The closures hold a Ref instead of the graphic itself, so once the graphic is gone the
    // getter yields 0 and the setter writes nothing.
    engine::Ref<engine::Graphic> ref(graphic);
    auto tween = tweens.To<float>([ref] { return ref.Get() != nullptr ? ref->color.a : 0.0f; },
                                  [ref](const float& a) {
                                      if (engine::Graphic* g = ref.Get()) {
                                          g->color.a = a;
                                      }
                                  },
                                  0.0f, duration);
    tween->SetEase(engine::Ease::InCubic).SetLink([ref] { return ref.Get() != nullptr; });
    return tween.get();
}

}  // namespace

void UIRedAlert::Start() {
    itemList.clear();
    startFrame_ = GetTime().FrameCount();
}

void UIRedAlert::Update() {
    // The strict comparison passes over an Update that runs in Start's own frame.
    if (!measured_ && GetTime().FrameCount() > startFrame_) {
        Measure();
    }
}

// One frame after start, when the layout has given the template its size.
void UIRedAlert::Measure() {
    measured_ = true;
    if (engine::GameObject* item = alertTemplate.Get()) {
        if (const auto* rect = item->GetComponent<engine::RectTransform>()) {
            itemHeight = rect->sizeDelta.y;
        }
        // A layout cannot name the font that fontconfig finds; without one nothing is drawn.
        auto* text = item->GetComponentInChildren<engine::TextGraphic>(true);
        if (text != nullptr && text->font.Empty()) {
            text->font = UIFormBase::MainFont();
        }
        // The template only serves as the source of clones and is never an alert itself.
        item->SetActive(false);
    }
    if (engine::Canvas* canvas = GetGameObject().GetComponent<engine::Canvas>()) {
        canvas->overrideSorting = true;
        canvas->sortingOrder = SortingOrder;
    }
}

void UIRedAlert::Show(const ShowParam& param) {
    engine::GameObject* original = alertTemplate.Get();
    auto* tweens = App().services().Get<engine::TweenManager>();
    if (original == nullptr) {
        return;
    }
    SoundConfigs::PlayUI("redAlert.mp3");
    // Runs before the new clone joins itemList, so only the older alerts move and the new one
    // keeps the template's place.
    MoveUp();
    // Hidden since Measure, the template is switched on just while it is copied.
    original->SetActive(true);
    engine::GameObject& clone = GetScene().Instantiate(*original, &GetTransform());
    original->SetActive(false);
    auto* image = clone.GetComponent<engine::Image>();
    auto* text = clone.GetComponentInChildren<engine::TextGraphic>(true);
    if (image != nullptr) {
        // Assigning the whole colour also sets the alpha that the fade starts from, 0.85 with the
        // default colours.
        image->color = param.IsError ? red : green;
    }
    if (text != nullptr) {
        text->text = param.Content;
    }
    itemList.emplace_back(clone);
    if (tweens == nullptr) {
        return;
    }
    if (image != nullptr) {
        engine::Ref<engine::GameObject> item(clone);
        // Only the image's fade carries the clean-up. The text's fade lasts equally long, so both
        // have run their time when the clone goes.
        FadeOut(*tweens, *image, colorDuration)->OnComplete([this, item] {
            if (engine::GameObject* done = item.Get()) {
                GetScene().Destroy(*done);
            }
            std::erase(itemList, item);
        });
    }
    if (text != nullptr) {
        FadeOut(*tweens, *text, colorDuration);
    }
}

void UIRedAlert::Post(engine::Scene& scene, const std::string& content, bool isError) {
    if (UIRedAlert* alerts = scene.FindObjectOfType<UIRedAlert>()) {
        alerts->Show(ShowParam(content, isError));
    }
}

void UIRedAlert::MoveUp() {
    // Dead entries must go first, because the loop below dereferences each Ref without a check.
    std::erase_if(itemList, [](const engine::Ref<engine::GameObject>& item) { return !item; });
    for (auto it = itemList.rbegin(); it != itemList.rend(); ++it) {
        if (auto* rect = (*it)->GetComponent<engine::RectTransform>()) {
            // The shifts add up: with a height of 40 and a Gap of 10, the third Show leaves the
            // oldest alert 100 higher and the second 50 higher.
            rect->anchoredPosition.y += itemHeight + Gap;
        }
    }
}
