#pragma once

#include <string>
#include <utility>

#include "engine/asset/template_node.h"

namespace engine {

class GameObject;
class Scene;
class Transform;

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
