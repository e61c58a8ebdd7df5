/*
 * Reads template text into a tree of nodes holding ready-filled component prototypes, checking
 * everything that can be checked without a scene. A file passes a size check, then JSON parsing,
 * then a recursive walk in which each node parses its components and children. The walk stops at
 * the first problem by throwing LoadError, which is turned into an error string at the top, so a
 * result carries either a template or a message. Reference paths are collected on the way and
 * verified once the tree is complete.
 */
#include "engine/asset/template_loader.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/asset/field_reader.h"
#include "engine/core/json_text.h"

namespace engine {

namespace {

using nlohmann::json;

// Carries the node path to the top, where the file name is added.
struct LoadError : std::runtime_error {
    // The path is empty while the root has no name yet; the message then goes out without a stray
    // ": " in front.
    LoadError(const std::string& path, const std::string& what)
        : std::runtime_error(path.empty() ? what : path + ": " + what) {}
};

// Serves one document: the node count and the collected references build up during the walk and
// are not reset, so each parse needs a new Parser.
class Parser {
public:
    Parser(const ComponentRegistry& registry, const LayerNames& layers)
        : registry_(registry), layers_(layers) {}

    TemplateNode ParseRoot(const json& j) {
        TemplateNode root = ParseNode(j, "", 0);
        // Checked after the walk because a reference may point to a node that appears later in the
        // text. An empty path means the root, which exists by now.
        for (const auto& [path, where] : references_) {
            if (path.empty())
                continue;
            if (!Exists(root, path)) {
                throw LoadError(where, "reference target '" + path + "' is not in the template");
            }
        }
        return root;
    }

private:
    // Follows child names from the root, whose own name is not part of the path, unlike in
    // node.path. For "Body/Head" the first round takes "Body" and sets start to 5, and the second
    // takes "Head" and ends the loop.
    static bool Exists(const TemplateNode& root, const std::string& path) {
        const TemplateNode* n = &root;
        std::size_t start = 0;
        // Using <= gives a trailing slash one more round: "Body/" then looks for a child with an
        // empty name, which cannot exist, and is refused.
        while (start <= path.size()) {
            std::size_t slash = path.find('/', start);
            std::string name =
                path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            const TemplateNode* next = nullptr;
            // Among siblings with the same name, the first one decides.
            for (const auto& c : n->children) {
                if (c.name == name) {
                    next = &c;
                    break;
                }
            }
            if (!next)
                return false;
            n = next;
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
        return true;
    }

    TemplateNode ParseNode(const json& j, const std::string& parentPath, int depth) {
        if (!j.is_object())
            throw LoadError(parentPath, "a node must be a JSON object");
        // The root has depth 0, so a node at exactly kMaxDepth is still accepted. Checking before
        // going deeper bounds the recursion.
        if (depth > TemplateLoader::kMaxDepth)
            throw LoadError(parentPath, "nodes nest too deep");
        // Counts across the whole tree, not per parent.
        if (++nodes_ > TemplateLoader::kMaxNodes)
            throw LoadError(parentPath, "too many nodes");

        TemplateNode node;
        // The name is read ahead of the other keys because their error messages, and the paths of
        // the children, are built from it.
        auto nameIt = j.find("name");
        if (nameIt == j.end() || !nameIt->is_string() || nameIt->get<std::string>().empty()) {
            throw LoadError(parentPath, "a node needs a non-empty string \"name\"");
        }
        node.name = nameIt->get<std::string>();
        // A slash separates names in reference paths, so a name containing one could not be
        // addressed.
        if (node.name.find('/') != std::string::npos) {
            throw LoadError(parentPath, "node name '" + node.name + "' contains '/'");
        }
        node.path = parentPath.empty() ? node.name : parentPath + "/" + node.name;
        const std::string& path = node.path;

        for (const auto& [key, value] : j.items()) {
            if (key == "name")
                continue;
            if (key == "active") {
                if (!value.is_boolean())
                    throw LoadError(path, "\"active\" must be true or false");
                node.active = value.get<bool>();
            } else if (key == "tag") {
                if (!value.is_string())
                    throw LoadError(path, "\"tag\" must be a string");
                node.tag = value.get<std::string>();
            } else if (key == "layer") {
                node.layer = ParseLayer(value, path);
            } else if (key == "transform") {
                ParseTransform(value, node);
            } else if (key == "components") {
                if (!value.is_array())
                    throw LoadError(path, "\"components\" must be an array");
                for (std::size_t i = 0; i < value.size(); ++i) {
                    node.components.push_back(ParseComponent(value[i], path, i));
                }
            } else if (key == "children") {
                if (!value.is_array())
                    throw LoadError(path, "\"children\" must be an array");
                for (const auto& child : value) {
                    node.children.push_back(ParseNode(child, path, depth + 1));
                }
            } else {
                // Unknown keys are errors, so a misspelled key is reported instead of leaving its
                // default in place unnoticed.
                throw LoadError(path, "unknown key \"" + key + "\"");
            }
        }
        return node;
    }

    // Accepts a known layer name or an integer from 0 to kCount - 1. A number written as 3.0 is
    // refused here, although integer component fields take it.
    int ParseLayer(const json& value, const std::string& path) const {
        if (value.is_string()) {
            int layer = layers_.NameToLayer(value.get<std::string>());
            if (layer < 0) {
                throw LoadError(path, "unknown layer '" + value.get<std::string>() + "'");
            }
            return layer;
        }
        if (value.is_number_integer()) {
            auto layer = value.get<std::int64_t>();
            // Compared as 64-bit, before the cast to int could cut a large value down into the
            // valid range.
            if (layer < 0 || layer >= LayerNames::kCount) {
                throw LoadError(path, "layer " + std::to_string(layer) + " is out of range");
            }
            return static_cast<int>(layer);
        }
        throw LoadError(path, "\"layer\" must be a layer name or number");
    }

    static void ParseTransform(const json& value, TemplateNode& node) {
        const std::string& path = node.path;
        if (!value.is_object())
            throw LoadError(path, "\"transform\" must be an object");
        for (const auto& [key, v] : value.items()) {
            try {
                if (key == "position") {
                    node.position = FieldReader<Vector3>::Read(v);
                } else if (key == "rotation") {
                    node.rotation = FieldReader<Quaternion>::Read(v);
                } else if (key == "scale") {
                    node.scale = FieldReader<Vector3>::Read(v);
                } else {
                    // LoadError is not a FieldError, so this passes the handler below without
                    // getting a second prefix.
                    throw LoadError(path, "unknown transform key \"" + key + "\"");
                }
            } catch (const FieldError& e) {
                throw LoadError(path, "transform." + key + ": " + e.what());
            }
        }
    }

    // Creates the prototype first and then applies the keys to it, so whatever the asset omits
    // stays as the factory made it. The entry owns the prototype but only borrows the type, so the
    // registry must outlive the templates parsed with it.
    TemplateNode::ComponentEntry ParseComponent(const json& j, const std::string& path,
                                                std::size_t index) {
        std::string where = "component " + std::to_string(index);
        if (!j.is_object())
            throw LoadError(path, where + " must be an object");
        auto typeIt = j.find("type");
        if (typeIt == j.end() || !typeIt->is_string()) {
            throw LoadError(path, where + " needs a string \"type\"");
        }
        std::string typeName = typeIt->get<std::string>();
        const ComponentType* type = registry_.Find(typeName);
        if (!type)
            throw LoadError(path, "unknown component type '" + typeName + "'");

        TemplateNode::ComponentEntry entry{type, type->Create(), {}};
        if (!entry.prototype)
            throw LoadError(path, "component type '" + typeName + "' made nothing");
        for (const auto& [key, value] : j.items()) {
            if (key == "type")
                continue;
            if (key == "enabled") {
                if (!value.is_boolean()) {
                    throw LoadError(path, typeName + ".enabled must be true or false");
                }
                entry.prototype->SetEnabled(value.get<bool>());
            } else if (key == "fields") {
                if (!value.is_object())
                    throw LoadError(path, typeName + ".fields must be an object");
                for (const auto& [field, fv] : value.items()) {
                    ApplyField(entry, field, fv, path);
                }
            } else {
                throw LoadError(path, typeName + ": unknown key \"" + key + "\"");
            }
        }
        // Instances are clones of the prototype; a type that cannot clone is a setup error.
        if (!entry.prototype->Clone()) {
            throw LoadError(path, "component type '" + typeName + "' cannot be cloned");
        }
        return entry;
    }

    // Data fields are written into the prototype at once, while references are only recorded,
    // because their target objects exist per instance. If a type has both under one name, the data
    // field wins.
    void ApplyField(TemplateNode::ComponentEntry& entry, const std::string& field,
                    const json& value, const std::string& path) {
        const std::string& typeName = entry.type->Name();
        std::string where = typeName + "." + field;
        if (const auto* setter = entry.type->FindField(field)) {
            try {
                (*setter)(*entry.prototype, value);
            } catch (const std::exception& e) {
                // FieldError from the readers; anything a hand-written setter throws.
                throw LoadError(path, where + ": " + e.what());
            }
            return;
        }
        if (const auto* resolver = entry.type->FindReference(field)) {
            if (!value.is_string()) {
                throw LoadError(path, where + ": expected a path of object names");
            }
            std::string target = value.get<std::string>();
            // The entry keeps the resolver for use at instantiation. The second list keeps the
            // same target together with its location text, since ParseRoot no longer knows which
            // node an entry came from.
            entry.references.push_back({field, resolver, target});
            references_.emplace_back(target, path + ": " + where);
            return;
        }
        throw LoadError(path, where + ": unknown field");
    }

    const ComponentRegistry& registry_;
    const LayerNames& layers_;
    std::size_t nodes_ = 0;
    std::vector<std::pair<std::string, std::string>> references_;  // target path, where
};

}  // namespace

// Problems with size, JSON syntax or content leave value null and set error, prefixed with the
// source name. On success error is left untouched.
TemplateLoadResult TemplateLoader::Parse(std::string_view text, const std::string& source) const {
    TemplateLoadResult result;
    // Repeats the limit of LoadFile because text can also be passed in directly.
    if (text.size() > kMaxFileBytes) {
        result.error = source + ": larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return result;
    }
    json j;
    try {
        j = ParseJson(text);
    } catch (const json::parse_error& e) {
        result.error = source + ": not valid JSON: " + e.what();
        return result;
    }
    try {
        Parser parser(registry_, layers_);
        result.value = std::make_shared<Template>(source, parser.ParseRoot(j));
    } catch (const LoadError& e) {
        result.error = source + ": " + e.what();
    }
    return result;
}

// Uses the error-code form of file_size, so a missing or unreadable file becomes an error result
// rather than an exception.
TemplateLoadResult TemplateLoader::LoadFile(const std::filesystem::path& file) const {
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (ec)
        return {nullptr, file.string() + ": cannot read: " + ec.message()};
    // Refuses an oversized file before any of it is read into memory.
    if (size > kMaxFileBytes) {
        return {nullptr,
                file.string() + ": larger than " + std::to_string(kMaxFileBytes) + " bytes"};
    }
    // Binary mode keeps the bytes as stored, without line-ending translation.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {nullptr, file.string() + ": cannot open"};
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file.string());
}

}  // namespace engine
