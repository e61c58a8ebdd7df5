/*
 * Turns a parsed template into live scene objects in two passes. The first creates the whole tree
 * and clones each node's component prototypes, recording which object came from which node. The
 * second resolves reference fields, which has to wait because a path may name an object created
 * later. Only then is the build ended on the root.
 */
#include "engine/asset/template.h"

#include <functional>

#include "engine/core/log.h"
#include "engine/scene/scene.h"

namespace engine {

namespace {

// Records each parent before its children. The stored node pointers stay valid because the
// template's tree does not change during the build.
GameObject& Build(Scene& scene, const TemplateNode& node, Transform* parent,
                  std::vector<std::pair<const TemplateNode*, GameObject*>>& built) {
    GameObject& obj = scene.CreateForBuild(node.name, parent);
    obj.SetTag(node.tag);
    obj.SetLayer(node.layer);
    obj.SetActive(node.active);
    Transform& t = obj.GetTransform();
    t.SetLocalPosition(node.position);
    t.SetLocalRotation(node.rotation);
    t.SetLocalScale(node.scale);
    for (const auto& entry : node.components)
        obj.AddComponent(entry.prototype->Clone());
    built.emplace_back(&node, &obj);
    for (const auto& child : node.children)
        Build(scene, child, &t, built);
    return obj;
}

}  // namespace

GameObject& Template::Instantiate(Scene& scene, Transform* parent) const {
    std::vector<std::pair<const TemplateNode*, GameObject*>> built;
    GameObject& root = Build(scene, root_, parent, built);
    for (const auto& [node, obj] : built) {
        // Components 1.. of the object are the node's entries in order (0 is the Transform).
        for (std::size_t i = 0; i < node->components.size(); ++i) {
            // Relies on Build adding the clones in entry order: entry 0 is at index 1.
            Component& c = *obj->Components()[i + 1];
            for (const auto& ref : node->components[i].references) {
                Transform* target = ref.targetPath.empty()
                                        ? &root.GetTransform()
                                        : root.GetTransform().Find(ref.targetPath);
                // The null test must come first, since the resolver takes the target by reference.
                // A failure is logged and the remaining references are still resolved.
                if (!target || !(*ref.resolver)(c, *target)) {
                    spdlog::error("{}: {}: {}.{}: '{}' lacks what the field refers to", source_,
                                  node->path, node->components[i].type->Name(), ref.field,
                                  ref.targetPath);
                }
            }
        }
    }
    scene.EndBuild(root);
    return root;
}

}  // namespace engine
