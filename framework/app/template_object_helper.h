#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/asset/component_registry.h"
#include "engine/asset/template.h"
#include "engine/scene/scene.h"
#include "framework/entity/entity_helper.h"
#include "framework/scene/scene_helper.h"
#include "framework/ui/ui_form_helper.h"

namespace framework {

// Builds entities, forms and scenes from their loaded templates into the engine's scene.
// A template is parsed once per asset; a form's root is named after its asset ("UIMsgBox")
// so that object paths can start from it.
class TemplateObjectHelper final : public IEntityHelper, public IUIFormHelper, public ISceneHelper {
public:
    TemplateObjectHelper(engine::Scene& scene, const engine::ComponentRegistry& registry);

    engine::GameObject* InstantiateEntity(const Asset& entityAsset) override;
    void ReleaseEntity(engine::GameObject& instance) override;

    engine::GameObject* InstantiateUIForm(const Asset& formAsset, UIGroup& group) override;
    UIFormLogic* GetUIFormLogic(engine::GameObject& instance) override;
    void ReleaseUIForm(engine::GameObject& instance) override;

    std::vector<engine::GameObject*> InstantiateScene(const Asset& sceneAsset) override;
    void ReleaseScene(engine::GameObject& root) override;

private:
    // Null (with an error line) when the template does not load.
    const engine::Template* Parse(const Asset& asset);

    engine::Scene& scene_;
    const engine::ComponentRegistry& registry_;
    std::map<std::string, std::shared_ptr<const engine::Template>> templates_;
};

}  // namespace framework
