/*
 * Enrols the light with the render system while it is enabled; without that service both calls do
 * nothing.
 */
#include "engine/render/light.h"

#include "engine/core/application.h"
#include "engine/render/render_system.h"

namespace engine {

void Light::OnEnable() {
    if (auto* rs = App().services().Get<RenderSystem>())
        rs->Add(*this);
}

void Light::OnDisable() {
    if (auto* rs = App().services().Get<RenderSystem>())
        rs->Remove(*this);
}

}  // namespace engine
