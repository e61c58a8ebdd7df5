#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/asset/component_type.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace engine {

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

}  // namespace engine
