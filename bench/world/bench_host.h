/*
 * Joins a simulated 60 fps clock and null window, renderer and audio to a running framework, so
 * that a benchmark needs no display or sound device. The members are built first, in declaration
 * order; the constructor body then starts the framework, adds GameEntry to the scene and makes the
 * sound and entity groups. A benchmark creates a Host before any game object and can advance
 * frames through app.
 */
#pragma once

#include <filesystem>
#include <memory>

#include "engine/asset/builtin_components.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/core/application.h"
#include "engine/core/simulated_clock.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_system.h"
#include "engine/render/null_renderer.h"
#include "engine/render/null_window.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui_system.h"
#include "framework/app/framework.h"
#include "game/services/constant.h"
#include "game/services/game_entry.h"

// A headless framework over the source tree's assets, with the engine's component types for
// the entity templates.
struct Host {
    // Declared first because the systems, the scene and the framework below take a reference to
    // it. Members are destroyed in reverse order, so it also outlives them.
    engine::Application app{std::make_unique<engine::SimulatedClock>(60.0)};
    engine::NullWindow window;
    engine::NullRenderer renderer;
    engine::RenderSystem render{app, renderer, window};
    engine::UiSystem ui{app, window, render};
    engine::NullAudioBackend audio;
    engine::PhysicsSystem physics{app};
    // Filled by its own initialiser, so that the component types are registered before the
    // framework is constructed with it.
    engine::ComponentRegistry registry = [] {
        engine::ComponentRegistry r;
        engine::RegisterBuiltinComponents(r);
        engine::RegisterPhysicsComponents(r);
        return r;
    }();
    engine::Scene scene{app};
    framework::Framework framework{app,
                                   scene,
                                   registry,
                                   audio,
                                   BLASTGRID_SOURCE_ASSETS,
                                   std::filesystem::temp_directory_path() / "bench_world.json"};
    Host() {
        framework.Start({});
        scene.CreateGameObject("GameEntry").AddComponent<GameEntry>().Setup(nullptr);
        // The groups the game's start-up makes, so that sounds are played as in a game.
        framework.Sound().AddSoundGroup("UI", 5);
        framework.Sound().AddSoundGroup("Space", 10);
        for (const char* group : {Constant::EntityGroup::Pawn, Constant::EntityGroup::Block,
                                  Constant::EntityGroup::Boom, Constant::EntityGroup::NatureRes}) {
            framework.Entities().AddEntityGroup(group, 60.0f, 60, 60.0f, 1);
        }
    }
};
