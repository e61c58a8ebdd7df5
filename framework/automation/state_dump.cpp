/*
 * Gathers the state of the client into one JSON object and writes it as text. Build lays down
 * default values, fills them from the framework while it runs, lets the registered callbacks add
 * or replace values, and puts the log lines in last. Write builds a fresh object on each call.
 */
#include "framework/automation/state_dump.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/json_text.h"
#include "engine/core/log.h"

namespace framework {

StateDump::StateDump(Framework& framework, LogRecorder& log) : framework_(framework), log_(log) {}

// A second call with the same key replaces the first callback. Callbacks are kept and run on every
// Build.
void StateDump::SetSection(const std::string& key, Section section) {
    sections_[key] = std::move(section);
}

nlohmann::json StateDump::Build() {
    nlohmann::json dump = nlohmann::json::object();
    // Set before the running test, so these keys exist even when the framework is down.
    dump["procedure"] = nullptr;
    dump["language"] = nullptr;
    dump["forms"] = nlohmann::json::array();
    dump["entities"] = nlohmann::json::array();
    if (framework_.Running()) {
        const std::string procedure = framework_.Procedures().CurrentProcedureName();
        if (!procedure.empty()) {
            dump["procedure"] = procedure;
        }
        dump["language"] = std::string(LanguageName(framework_.Localization().CurrentLanguage()));
        for (UIForm* form : framework_.UI().GetAllLoadedUIForms()) {
            dump["forms"].push_back({{"serial", form->SerialId()},
                                     {"asset", form->UIFormAssetName()},
                                     {"group", form->GetUIGroup().Name()},
                                     {"depth", form->DepthInUIGroup()}});
        }
        for (Entity* entity : framework_.Entities().GetAllLoadedEntities()) {
            nlohmann::json item = {{"id", entity->Id()},           {"server_id", nullptr},
                                   {"logic", entity->LogicName()}, {"group", entity->GroupName()},
                                   {"position", nullptr},          {"visible", false},
                                   {"properties", nullptr}};
            // An entity without an object keeps the null position and stays not visible.
            if (engine::GameObject* object = entity->Handle()) {
                const engine::Vector3 p = object->GetTransform().Position();
                item["position"] = {p.x, p.y, p.z};
                item["visible"] = object->ActiveInHierarchy();
            }
            if (entityDetails_) {
                // Called after the framework's own fields are set, so it can overwrite them as
                // well as fill the nulls.
                entityDetails_(*entity, item);
            }
            dump["entities"].push_back(std::move(item));
        }
    }
    dump["player"] = nullptr;
    dump["tables"] = nlohmann::json::object();
    dump["loading"] = nullptr;
    dump["msgbox"] = nullptr;
    dump["settings"] = framework_.Settings().FilePath().string();
    // Sections run after the defaults, so one named "player" replaces the null above. They run
    // even when the framework is down.
    for (const auto& [key, section] : sections_) {
        dump[key] = section();
    }
    // Written after the sections, so a section named "log" would be overwritten.
    dump["log"] = log_.LastLines();
    return dump;
}

bool StateDump::Write(const std::filesystem::path& file) {
    // Log lines may carry bytes from outside; never let them break the dump.
    const std::string text = engine::DumpJson(Build(), 2, engine::InvalidUtf8::Replace) + "\n";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing first brings out write errors still hidden by the buffer; the test below also
    // catches a file that did not open.
    out.flush();
    if (!out) {
        spdlog::error("state dump '{}' cannot be written", file.string());
        return false;
    }
    return true;
}

}  // namespace framework
