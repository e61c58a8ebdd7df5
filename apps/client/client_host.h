#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/animation/animator_system.h"
#include "engine/asset/component_registry.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/core/application.h"
#include "engine/core/frame_pacer.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input_source.h"
#include "engine/physics/physics_system.h"
#include "engine/platform/sdl/sdl_backends.h"
#include "engine/render/null_renderer.h"
#include "engine/render/null_window.h"
#include "engine/render/particles/particle_billboards.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/ui_system.h"
#include "framework/ads/simulated_ads_backend.h"
#include "framework/app/device_identity.h"
#include "framework/app/framework.h"
#include "framework/automation/log_recorder.h"
#include "framework/automation/script_runner.h"
#include "framework/automation/scripted_stick.h"
#include "framework/automation/state_dump.h"
#include "game/autopilot/autopilot.h"
#include "game/network/client/move_recorder.h"
#include "game/procedures/game_launcher.h"
#include "game/services/build_settings.h"

struct ClientOptions {
    static constexpr double kHeadlessFps = 60.0;
    // Headless: frames per simulated second (kHeadlessFps when empty). Windowed: a frame-rate
    // cap in place of the display's refresh rate.
    std::optional<double> fps;
    // No pacing to the wall clock.
    bool fast = false;
    std::filesystem::path assetRoot;
    std::filesystem::path settingsFile;
    std::optional<std::string> deviceId;
    // Stored as "Setting.Language" before start-up.
    std::optional<std::string> language;
    // Where the login goes, with the ports the embedded server took.
    BuildSettings build;
    // Where every received MoveUpdate is written with its arrival time; none when empty.
    std::optional<std::filesystem::path> recordMoves;
    // The engine's showroom in place of the game.
    bool showroom = false;
    // A window, GL, SDL text and audio and the real clock; headless when empty.
    std::optional<engine::SdlBackends::Options> windowed;
    // The simulated ads service.
    framework::SimulatedAdsBackend::Options ads;
    // The player plays by itself with this seed; a person plays when empty.
    std::optional<std::uint64_t> autopilotSeed;
};

// The client: the engine with its null backends and simulated clock (headless) or the SDL
// backends and the real clock (windowed), the framework on top, and the automation pieces.
// Members are built in dependency order.
class ClientHost {
public:
    ClientHost(const ClientOptions& options, std::shared_ptr<framework::LogRecorder> log);
    ~ClientHost();
    ClientHost(const ClientHost&) = delete;
    ClientHost& operator=(const ClientHost&) = delete;

    engine::Application& App() { return app_; }
    framework::Framework& Framework() { return framework_; }
    framework::StateDump& Dump() { return dump_; }
    framework::ScriptRunner& Runner() { return runner_; }
    const engine::FramePacing& Pacing() const { return pacer_.Pacing(); }

    // False when the windowed backends could not start or the move recording cannot be
    // written (logged).
    bool Ok() const { return ok_; }
    // False when the showroom could not be built (logged).
    bool Start();

private:
    engine::Window& ActiveWindow();
    engine::Renderer& ActiveRenderer();
    engine::AudioBackend& ActiveAudio();

    std::shared_ptr<framework::LogRecorder> log_;
    engine::Application app_;
    std::unique_ptr<engine::SdlBackends> sdl_;  // windowed only
    bool ok_;
    engine::SteadyWallTimer wallTimer_;
    engine::FramePacer pacer_;
    engine::SystemRegistration pacing_;
    // Outlives the scene, whose ads wrapper listens to it.
    framework::SimulatedAdsBackend ads_;
    engine::NullWindow window_;
    engine::NullRenderer renderer_;
    engine::RenderSystem render_;
    engine::UiSystem ui_;
    engine::NullAudioBackend audioBackend_;
    engine::AudioSystem audio_;
    engine::ScriptedInputSource scriptedInput_;
    engine::InputSystem input_;
    engine::PhysicsSystem physics_;
    engine::TweenManager tweens_;
    engine::AnimatorSystem animator_;
    engine::ComponentRegistry registry_;
    engine::Scene scene_;
    engine::ParticleBillboards particles_;
    framework::Framework framework_;
    framework::DeviceIdentity device_;
    BuildSettings build_;
    framework::ScriptedStick stick_;
    framework::StateDump dump_;
    framework::ScriptRunner runner_;
    GameLauncher launcher_;
    std::unique_ptr<MoveRecorder> moves_;
    bool showroom_;
    std::filesystem::path assetRoot_;
    // Last, so that it stops before what it reads goes.
    std::unique_ptr<Autopilot> autopilot_;
};
