#pragma once

#include <cstdint>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/application.h"
#include "engine/scene/scene.h"
#include "framework/automation/scripted_stick.h"
#include "game/autopilot/arena_reader.h"
#include "game/autopilot/autopilot_planner.h"
#include "game/autopilot/lane_steering.h"

class PlayerEntity;
class UIGame;
namespace engine {
class Button;
}
namespace framework {
class StateDump;
}

// Plays the local player the way a person would: it holds the stick that the HUD's joystick
// follows, and presses the HUD's bomb, skill and relive buttons, each only while it is
// active and interactable, and the skill only when the role has one. It never sends a
// message of its own. Once a frame, before the
// components update, it reads the arena and asks its planner what to do.
class Autopilot {
public:
    // A bomb asked for counts on its cell until the server's bomb shows there, or this long.
    static constexpr double kPendingBombSeconds = 1.0;
    // Between two presses of the relive button, while the advert comes and goes.
    static constexpr double kRelivePressSpacing = 2.0;

    Autopilot(engine::Application& app, engine::Scene& scene, framework::ScriptedStick& stick,
              std::uint64_t seed);
    ~Autopilot();
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;

    // "seed", "intent", "goal" ([x, y] or null), the presses that went through ("bombs",
    // "skills", "relives"), the bombs of ours that then showed where asked ("landed") and the
    // times it was frozen and died ("freezes", "deaths").
    nlohmann::json DumpSection() const;
    // Gives the dump DumpSection as its "autopilot" key; the dump must not be built after this
    // autopilot is gone.
    void AddDumpSection(framework::StateDump& dump) const;

private:
    struct PendingBomb {
        Cell cell;
        std::int32_t power;
        double since;
    };

    void Step();
    void Play(PlayerEntity& player, UIGame& hud);
    void Steer(const std::optional<LaneSteering::Direction>& direction);
    // Presses a button the way a click does; false when it is inactive or not interactable.
    static bool Press(engine::Button* button);

    engine::Application& app_;
    engine::Scene& scene_;
    framework::ScriptedStick& stick_;
    std::uint64_t seed_;
    AutopilotPlanner planner_;
    std::optional<PendingBomb> pending_;
    AutopilotPlanner::Decision last_;
    std::uint32_t lastState_ = 0;
    double lastRelivePress_ = -kRelivePressSpacing;
    std::uint64_t bombs_ = 0;
    std::uint64_t landed_ = 0;
    std::uint64_t skills_ = 0;
    std::uint64_t relives_ = 0;
    std::uint64_t freezes_ = 0;
    std::uint64_t deaths_ = 0;
    engine::SystemRegistration system_;
};
