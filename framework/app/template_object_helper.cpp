/*
 * Turns loaded asset data into live objects in one scene for the entity, form and scene managers.
 * The three instantiate methods go through Parse, which caches templates by asset name, and return
 * null or an empty list when parsing fails. The release methods hand the object back to the scene
 * for destruction; the cached template stays.
 */
#include "framework/app/template_object_helper.h"

#include <filesystem>

#include "engine/asset/template_loader.h"
#include "engine/core/log.h"
#include "framework/ui/ui_group.h"

namespace framework {

TemplateObjectHelper::TemplateObjectHelper(engine::Scene& scene,
                                           const engine::ComponentRegistry& registry)
    : scene_(scene), registry_(registry) {}

const engine::Template* TemplateObjectHelper::Parse(const Asset& asset) {
    // The name alone is the key: for as long as this helper lives, an asset with the same name but
    // other data still gets the first template. Failures are not cached, so each new attempt
    // parses and logs again.
    const auto cached = templates_.find(asset.name);
    if (cached != templates_.end()) {
        return cached->second.get();
    }
    const engine::TemplateLoader loader(registry_, scene_.Layers());
    engine::TemplateLoadResult result = loader.Parse(asset.data, asset.name);
    if (!result) {
        spdlog::error("template '{}' cannot be built: {}", asset.name, result.error);
        return nullptr;
    }
    return templates_.emplace(asset.name, std::move(result.value)).first->second.get();
}

engine::GameObject* TemplateObjectHelper::InstantiateEntity(const Asset& entityAsset) {
    const engine::Template* made = Parse(entityAsset);
    return made != nullptr ? &made->Instantiate(scene_) : nullptr;
}

void TemplateObjectHelper::ReleaseEntity(engine::GameObject& instance) {
    scene_.Destroy(instance);
}

engine::GameObject* TemplateObjectHelper::InstantiateUIForm(const Asset& formAsset,
                                                            UIGroup& group) {
    const engine::Template* made = Parse(formAsset);
    if (made == nullptr) {
        return nullptr;
    }
    // A group without a helper gives a null parent.
    engine::Transform* parent = group.Helper() != nullptr ? group.Helper()->FormParent() : nullptr;
    engine::GameObject& root = made->Instantiate(scene_, parent);
    // Drops folder and extension: "UI/UIMsgBox.json" gives "UIMsgBox".
    root.SetName(std::filesystem::path(formAsset.name).stem().string());
    return &root;
}

UIFormLogic* TemplateObjectHelper::GetUIFormLogic(engine::GameObject& instance) {
    return instance.GetComponent<UIFormLogic>();
}

void TemplateObjectHelper::ReleaseUIForm(engine::GameObject& instance) {
    scene_.Destroy(instance);
}

std::vector<engine::GameObject*> TemplateObjectHelper::InstantiateScene(const Asset& sceneAsset) {
    const engine::Template* made = Parse(sceneAsset);
    if (made == nullptr) {
        return {};
    }
    // A template has a single root, so success always gives exactly one element.
    return {&made->Instantiate(scene_)};
}

void TemplateObjectHelper::ReleaseScene(engine::GameObject& root) {
    scene_.Destroy(root);
}

}  // namespace framework
