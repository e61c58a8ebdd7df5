#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/asset/component_registry.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace engine {

class GameObject;
class Scene;
class Transform;

// One named object of a template, with prototype components already filled from the file.
struct TemplateNode {
    struct Reference {
        std::string field;
        const ComponentType::Resolver* resolver;
        std::string targetPath;  // from the template's root; empty for the root
    };
    struct ComponentEntry {
        const ComponentType* type;
        std::unique_ptr<Component> prototype;
        std::vector<Reference> references;
    };

    std::string name;
    std::string path;  // names from the root, for messages
    bool active = true;
    std::string tag = "Untagged";
    int layer = 0;
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 scale{1.0f};
    std::vector<ComponentEntry> components;
    std::vector<TemplateNode> children;
};

// A parsed `.morv` / `.vexal` asset: a tree of objects that can be instantiated any number
// of times. Immutable once loaded.
class Template {
public:
    Template(std::string source, TemplateNode root)
        : source_(std::move(source)), root_(std::move(root)) {}

    const std::string& Source() const { return source_; }
    const TemplateNode& Root() const { return root_; }

    // Builds the whole tree under `parent` (keeping the template's local pose), resolves
    // reference fields, then runs Awake / OnEnable over the finished tree. A reference whose
    // target lacks the component it needs is left empty and logged.
    GameObject& Instantiate(Scene& scene, Transform* parent = nullptr) const;

private:
    std::string source_;
    TemplateNode root_;
};

}  // namespace engine
