#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "framework/app/framework.h"
#include "framework/automation/log_recorder.h"

namespace framework {

// The state dump: one JSON object describing the running client. The framework fills the
// keys it knows; the game's subsystems fill theirs through sections and entity details, and
// a key whose subsystem is absent stays present, empty or null.
class StateDump {
public:
    using Section = std::function<nlohmann::json()>;
    // Adds what only the game knows of an entity ("server_id", "properties").
    using EntityDetails = std::function<void(const Entity&, nlohmann::json&)>;

    StateDump(Framework& framework, LogRecorder& log);

    // Replaces the value of a key ("player", "tables", "loading", "msgbox", or a new one).
    void SetSection(const std::string& key, Section section);
    void SetEntityDetails(EntityDetails details) { entityDetails_ = std::move(details); }

    nlohmann::json Build();
    // False (with an error line) when the file cannot be written.
    bool Write(const std::filesystem::path& file);

private:
    Framework& framework_;
    LogRecorder& log_;
    std::map<std::string, Section> sections_;
    EntityDetails entityDetails_;
};

}  // namespace framework
