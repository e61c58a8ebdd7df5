/*
 * Builds a complete engine without window, graphics or sound output, for tests that need the
 * framework and the game's components. Application is the base the engine systems are built on,
 * and the framework comes last, on top of the scene, the filled registry and the audio backend.
 * Each host works in its own temporary folder, so tests may change assets and settings. Time moves
 * only when Frames is called. A test either calls StartServices or starts the framework itself
 * with its own procedures.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/animation/animation_components.h"
#include "engine/animation/animator_system.h"
#include "engine/asset/builtin_components.h"
#include "engine/asset/component_registry.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/core/application.h"
#include "engine/core/simulated_clock.h"
#include "engine/particles/particle_components.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_system.h"
#include "engine/render/null_renderer.h"
#include "engine/render/null_window.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_system.h"
#include "framework/app/framework.h"
#include "game/network/client/movement_components.h"
#include "game/services/game_entry.h"
#include "game/ui/ui_components.h"
#include "game/world/entities/entity_components.h"
#include "game/world/entities/pawn_components.h"
#include "game/world/map/world_components.h"

// A headless engine with the framework and the game's component types, over a private copy
// of the asset folder that a test may change, with its own settings file.
class GameHost {
public:
    // Members are built in the order of their declaration, whatever the order written here.
    // Register fills the registry while the framework's arguments are evaluated, so the framework
    // receives it complete.
    GameHost()
        : dir_(MakeDir()),
          render_(app_, renderer_, window_),
          ui_(app_, window_, render_),
          tweens_(app_),
          physics_(app_),
          animator_(app_),
          scene_(app_),
          framework_(app_, scene_, Register(registry_), audio_, dir_ / "assets",
                     dir_ / "settings.json") {}
    ~GameHost() {
        // The framework stops first, while the systems it uses still exist and the folder is still
        // there; then the static GameEntry is cleared, so the next host does not find services of
        // this one.
        framework_.Shutdown();
        GameEntry::Clear();
        // The overload with an error code does not throw when files cannot be removed, which
        // matters in a destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    engine::Application& App() { return app_; }
    engine::Scene& Scene() { return scene_; }
    engine::NullWindow& Window() { return window_; }
    engine::NullAudioBackend& Audio() { return audio_; }
    engine::PhysicsSystem& Physics() { return physics_; }
    const engine::ComponentRegistry& Registry() const { return registry_; }
    framework::Framework& Framework() { return framework_; }
    std::filesystem::path AssetDir() const { return dir_ / "assets"; }

    // Starts an empty procedure chain and resolves GameEntry against it.
    GameEntry& StartServices() {
        // The framework has to be running before Setup looks up its services. The returned entry
        // belongs to the scene, so the reference is good only as long as this host.
        framework_.Start({});
        engine::GameObject& root = scene_.CreateGameObject("GameEntry");
        GameEntry& entry = root.AddComponent<GameEntry>();
        entry.Setup(nullptr);
        return entry;
    }

    // Each tick is one step of the simulated clock, so 60 frames make one second of game time
    // however long they really take.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            app_.Tick();
        }
    }

private:
    static std::filesystem::path MakeDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "blastgrid-game-XXXXXX").string();
        // mkdtemp writes the chosen letters over the X's in place, hence the writable buffer of a
        // std::string.
        const char* made = mkdtemp(pattern.data());
        const std::filesystem::path dir = made != nullptr ? made : pattern;
        // Copied in full for each host, so changes by a test do not reach the source tree.
        std::filesystem::copy(std::filesystem::path(BLASTGRID_SOURCE_DIR) / "assets",
                              dir / "assets", std::filesystem::copy_options::recursive);
        return dir;
    }
    // Returns its argument so that it can be called within the initialiser list.
    static const engine::ComponentRegistry& Register(engine::ComponentRegistry& registry) {
        engine::RegisterBuiltinComponents(registry);
        engine::RegisterUiComponents(registry);
        engine::RegisterPhysicsComponents(registry);
        engine::RegisterAnimationComponents(registry);
        engine::RegisterParticleComponents(registry);
        RegisterGameUIComponents(registry);
        RegisterMovementComponents(registry);
        RegisterGameWorldComponents(registry);
        RegisterGameEntityComponents(registry);
        RegisterPawnComponents(registry);
        return registry;
    }

    // The order of the members matters: each is declared after those it is built from, and
    // destruction runs in reverse, so the framework goes first and the application outlives its
    // systems.
    std::filesystem::path dir_;
    engine::Application app_{std::make_unique<engine::SimulatedClock>(60.0)};
    engine::NullWindow window_;
    engine::NullRenderer renderer_;
    engine::RenderSystem render_;
    engine::UiSystem ui_;
    engine::NullAudioBackend audio_;
    engine::TweenManager tweens_;
    engine::PhysicsSystem physics_;
    engine::AnimatorSystem animator_;
    engine::ComponentRegistry registry_;
    engine::Scene scene_;
    framework::Framework framework_;
};
