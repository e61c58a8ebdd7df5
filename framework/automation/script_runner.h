#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/application.h"
#include "engine/input/scripted_input_source.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene.h"
#include "framework/app/framework.h"
#include "framework/automation/log_recorder.h"
#include "framework/automation/script.h"
#include "framework/automation/scripted_stick.h"
#include "framework/automation/state_dump.h"

namespace framework {

// Runs a checked script against the running client, advancing its frames. Every wait gives
// up after its time-out in wall-clock seconds.
class ScriptRunner {
public:
    static constexpr int kExitSuccess = 0;
    static constexpr int kExitFailure = 1;
    static constexpr int kExitTimeout = 3;

    ScriptRunner(engine::Application& app, Framework& framework, StateDump& dump, LogRecorder& log,
                 engine::ScriptedInputSource& input, ScriptedStick& stick, engine::Scene& scene,
                 engine::RenderSystem& render);

    // 0 after the last line or quit, 3 when a wait timed out, 1 when a dump or screenshot
    // could not be written or a press or type found no widget; the application's exit code
    // when it quit by itself.
    int Run(const Script& script);

private:
    enum class Outcome { Done, TimedOut, AppQuit };

    // Steps frames until `done` holds; `done` is checked before the first frame too.
    Outcome WaitUntil(const ScriptCommand& command, const std::function<bool()>& done);
    // Nothing when the run goes on, else the exit status.
    std::optional<int> WaitEvent(const ScriptCommand& command);
    std::optional<int> Finish(const ScriptCommand& command, Outcome outcome,
                              const std::string& awaited);
    std::optional<int> Press(const ScriptCommand& command);
    std::optional<int> Type(const ScriptCommand& command);
    std::optional<int> Screenshot(const ScriptCommand& command);
    // An object path from an open form's root (named after its asset) or a scene root.
    engine::GameObject* Resolve(const std::string& path) const;

    engine::Application& app_;
    Framework& framework_;
    StateDump& dump_;
    LogRecorder& log_;
    engine::ScriptedInputSource& input_;
    ScriptedStick& stick_;
    engine::Scene& scene_;
    engine::RenderSystem& render_;
};

}  // namespace framework
