/*
 * Plays a checked script command by command: it advances frames, feeds the scripted key and stick
 * sources, waits for a condition, works a widget or writes a file. Run dispatches each command,
 * and a helper answers with nothing to go on or with an exit status that ends the run. Waits go
 * through WaitUntil, which steps the application between checks, and Finish, which turns the
 * outcome into that status. Press and Type first find their object through Resolve.
 */
#include "framework/automation/script_runner.h"

#include <chrono>

#include "engine/capture/screen_capture.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"

namespace framework {

namespace {

// The running test comes first, so the UI is not asked for its forms while the framework is down;
// a wait then simply stays unmet.
bool AnyForm(Framework& fw, const std::string& asset) {
    return fw.Running() && !fw.UI().GetUIForms(asset).empty();
}

bool AnyEntity(Framework& fw, const std::string& logic) {
    if (!fw.Running()) {
        return false;
    }
    // The name must match exactly, and one matching entity is enough.
    for (Entity* entity : fw.Entities().GetAllLoadedEntities()) {
        if (entity->LogicName() == logic) {
            return true;
        }
    }
    return false;
}

}  // namespace

ScriptRunner::ScriptRunner(engine::Application& app, Framework& framework, StateDump& dump,
                           LogRecorder& log, engine::ScriptedInputSource& input,
                           ScriptedStick& stick, engine::Scene& scene, engine::RenderSystem& render)
    : app_(app),
      framework_(framework),
      dump_(dump),
      log_(log),
      input_(input),
      stick_(stick),
      scene_(scene),
      render_(render) {}

int ScriptRunner::Run(const Script& script) {
    using Kind = ScriptCommand::Kind;
    for (const ScriptCommand& command : script.Commands()) {
        // The previous command may have stepped frames in which the application quit. Its own exit
        // code then ends the run before another command starts.
        if (app_.QuitRequested()) {
            return app_.ExitCode();
        }
        // Stays empty for commands that set no status, and an empty status lets the loop go on.
        std::optional<int> status;
        switch (command.kind) {
            case Kind::Frames:
                // The cast needs a count that is not negative: -1 would become the largest 64-bit
                // value.
                app_.RunFrames(static_cast<std::uint64_t>(command.count));
                break;
            case Kind::Seconds:
                app_.RunSeconds(command.seconds);
                break;
            case Kind::Key:
                input_.PressKey(command.key);
                break;
            case Kind::Stick:
                // The stick stays held across the commands that follow, so a later frames or wait
                // command runs with it until a release or another hold.
                stick_.Hold(command.dx, command.dz);
                break;
            case Kind::StickRelease:
                stick_.Release();
                break;
            case Kind::WaitProcedure:
                status =
                    Finish(command,
                           WaitUntil(command,
                                     [&] {
                                         return framework_.Running() &&
                                                framework_.Procedures().CurrentProcedureName() ==
                                                    command.text;
                                     }),
                           "procedure " + command.text);
                break;
            case Kind::WaitEvent:
                status = WaitEvent(command);
                break;
            case Kind::WaitForm:
                status = Finish(
                    command, WaitUntil(command, [&] { return AnyForm(framework_, command.text); }),
                    "form " + command.text);
                break;
            case Kind::WaitEntity:
                status =
                    Finish(command,
                           WaitUntil(command, [&] { return AnyEntity(framework_, command.text); }),
                           "entity " + command.text);
                break;
            case Kind::WaitLog: {
                // The watch starts before the first check and ends before the outcome is judged,
                // so it is also closed after a time-out or a quit.
                log_.Watch(command.text);
                const Outcome outcome = WaitUntil(command, [&] { return log_.WatchMatched(); });
                log_.StopWatching();
                status = Finish(command, outcome, "a log line containing \"" + command.text + "\"");
                break;
            }
            case Kind::Press:
                status = Press(command);
                break;
            case Kind::Type:
                status = Type(command);
                break;
            case Kind::Screenshot:
                status = Screenshot(command);
                break;
            case Kind::DumpState:
                if (!dump_.Write(command.text)) {
                    return kExitFailure;
                }
                break;
            case Kind::Quit:
                // Ends the script with success at once; commands after it are not run.
                return kExitSuccess;
        }
        if (status) {
            return *status;
        }
    }
    // The check at the top of the loop does not run again after the last command, so a quit during
    // that command is picked up here.
    return app_.QuitRequested() ? app_.ExitCode() : kExitSuccess;
}

ScriptRunner::Outcome ScriptRunner::WaitUntil(const ScriptCommand& command,
                                              const std::function<bool()>& done) {
    // The steady clock keeps the limit independent of changes to the system time. The fractional
    // seconds are converted to clock ticks, so 0.5 becomes half a second.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(command.timeout));
    // The condition is tested before quit and deadline, so one met by the latest frame counts as
    // done even if that frame also used up the time. With a time-out of 0 it is still tested once,
    // and no frame is stepped.
    while (!done()) {
        if (app_.QuitRequested()) {
            return Outcome::AppQuit;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return Outcome::TimedOut;
        }
        // The deadline is looked at only between frames, so one slow frame can carry the wait past
        // it.
        app_.Tick();
    }
    return Outcome::Done;
}

std::optional<int> ScriptRunner::WaitEvent(const ScriptCommand& command) {
    // A restart replaces the event pool: follow it to the new one.
    EventPool* pool = nullptr;
    EventPool::SubscriptionId subscription = 0;
    // Set by the handler and read by the check below. An event that fired before this command
    // began does not count.
    bool delivered = false;
    // Runs as the wait's condition. Its first call subscribes before any frame is stepped. If the
    // framework stops, the pool becomes null, and when a different pool appears the handler is
    // subscribed there; an event already delivered stays counted.
    auto follow = [&] {
        EventPool* current = framework_.Running() ? &framework_.Events() : nullptr;
        if (current != pool) {
            pool = current;
            subscription = pool == nullptr
                               ? 0
                               : pool->Subscribe(command.eventId, [&](void*, const GameEventArgs&) {
                                     delivered = true;
                                 });
        }
        return delivered;
    };
    const Outcome outcome = WaitUntil(command, follow);
    // The handler refers to locals of this call, so it must not stay subscribed after the return.
    // The pointer is compared with the current pool first, because a restart in the last frame may
    // have replaced the one it names.
    if (pool != nullptr && framework_.Running() && pool == &framework_.Events()) {
        pool->Unsubscribe(command.eventId, subscription);
    }
    return Finish(command, outcome, "event " + std::to_string(command.eventId));
}

// Maps a wait's outcome to the run's status: nothing when it was met, 3 on a time-out, the
// application's code on a quit. Only the time-out logs an error, using the awaited text.
std::optional<int> ScriptRunner::Finish(const ScriptCommand& command, Outcome outcome,
                                        const std::string& awaited) {
    switch (outcome) {
        case Outcome::Done:
            return std::nullopt;
        case Outcome::TimedOut:
            spdlog::error("script line {}: timed out after {} s waiting for {}", command.line,
                          command.timeout, awaited);
            return kExitTimeout;
        case Outcome::AppQuit:
            return app_.ExitCode();
    }
    return std::nullopt;
}

engine::GameObject* ScriptRunner::Resolve(const std::string& path) const {
    // For "shop/panel/buy" the first part is "shop" and the rest "panel/buy". Without a slash the
    // first part is the whole path.
    const std::size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    if (framework_.Running()) {
        for (UIForm* form : framework_.UI().GetAllLoadedUIForms()) {
            engine::GameObject* root = form->Handle();
            if (root == nullptr || root->Name() != first) {
                continue;
            }
            if (slash == std::string::npos) {
                return root;
            }
            // A miss does not end the search: another open form may have the same root name, and
            // after the forms the scene is asked for the full path.
            if (engine::Transform* found = root->GetTransform().Find(path.substr(slash + 1))) {
                return &found->GetGameObject();
            }
        }
    }
    return scene_.Find(path);
}

std::optional<int> ScriptRunner::Press(const ScriptCommand& command) {
    engine::GameObject* object = Resolve(command.text);
    engine::Button* button = object ? object->GetComponent<engine::Button>() : nullptr;
    // A button that is not null implies an object that is not null, so the order of these tests
    // keeps the second one valid.
    if (button == nullptr || !object->ActiveInHierarchy()) {
        spdlog::error("script line {}: no active button at '{}'", command.line, command.text);
        return kExitFailure;
    }
    if (!button->IsInteractable()) {
        spdlog::error("script line {}: the button at '{}' is not interactable", command.line,
                      command.text);
        return kExitFailure;
    }
    // No frame is stepped here; whatever needs one to follow the press happens during a later
    // command.
    button->Press();
    return std::nullopt;
}

std::optional<int> ScriptRunner::Type(const ScriptCommand& command) {
    // Same lookup and active test as Press. The value is handed to the field in one call, not key
    // by key.
    engine::GameObject* object = Resolve(command.text);
    engine::InputField* field = object ? object->GetComponent<engine::InputField>() : nullptr;
    if (field == nullptr || !object->ActiveInHierarchy()) {
        spdlog::error("script line {}: no active input field at '{}'", command.line, command.text);
        return kExitFailure;
    }
    field->SetValue(command.value);
    return std::nullopt;
}

std::optional<int> ScriptRunner::Screenshot(const ScriptCommand& command) {
    // Shared: after a time-out the capture may still answer, once this call has returned.
    auto written = std::make_shared<std::optional<bool>>();
    // This only asks for the capture; the frames stepped by the wait below let it happen. The
    // shared result is empty until the answer comes, then true or false.
    engine::ScreenCapture::SaveNextFrame(render_, command.text,
                                         [written](bool ok) { *written = ok; });
    const Outcome outcome = WaitUntil(command, [&] { return written->has_value(); });
    // Done means the result holds a value, so reading it is valid here. A time-out or quit skips
    // this and is handled by Finish.
    if (outcome == Outcome::Done && !**written) {
        spdlog::error("script line {}: no screenshot written to '{}'", command.line, command.text);
        return kExitFailure;
    }
    return Finish(command, outcome, "a rendered frame for " + command.text);
}

}  // namespace framework
