#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/asset/component_registry.h"
#include "engine/asset/template.h"
#include "engine/scene/layer_names.h"

namespace engine {

struct TemplateLoadResult {
    std::shared_ptr<const Template> value;
    // "<file>: <node path>: <what is wrong>" when loading failed.
    std::string error;
    explicit operator bool() const { return value != nullptr; }
};

// Reads templates (format in assets/README.md). Strict: an unknown key, component type or
// field, or a value that does not fit, fails the whole load with an error naming the file and
// the node path.
class TemplateLoader {
public:
    static constexpr std::size_t kMaxFileBytes = 8u << 20;
    static constexpr int kMaxDepth = 64;
    static constexpr std::size_t kMaxNodes = 100000;

    TemplateLoader(const ComponentRegistry& registry, const LayerNames& layers)
        : registry_(registry), layers_(layers) {}

    TemplateLoadResult Parse(std::string_view text, const std::string& source) const;
    TemplateLoadResult LoadFile(const std::filesystem::path& file) const;

private:
    const ComponentRegistry& registry_;
    const LayerNames& layers_;
};

}  // namespace engine
