/*
 * Combines the enabled groups above an object; with none, alpha is 1 and interaction is allowed.
 */
#include "engine/ui/canvas_group.h"

#include "engine/scene/game_object.h"

namespace engine {

float CanvasGroup::AlphaAt(const GameObject& object) {
    float a = 1.0f;
    for (CanvasGroup* g : object.GetComponentsInParent<CanvasGroup>(true)) {
        // Disabled groups have no effect; two enabled ones at 0.5 give 0.25.
        if (g->Enabled())
            a *= g->alpha;
    }
    return a;
}

bool CanvasGroup::InteractableAt(const GameObject& object) {
    for (CanvasGroup* g : object.GetComponentsInParent<CanvasGroup>(true)) {
        if (g->Enabled() && !g->interactable)
            return false;
    }
    return true;
}

}  // namespace engine
