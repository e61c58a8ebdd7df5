/*
 * Gives UI tests a complete engine without a real window, renderer or input device. A test builds
 * widgets with the helpers, queues events in script, runs frames on app and then reads component
 * state or the renderer's last frame. Nothing queued takes effect until a frame runs.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/input/input_system.h"
#include "engine/input/scripted_input_source.h"
#include "engine/render/null_renderer.h"
#include "engine/render/null_window.h"
#include "engine/render/render_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_rasterizer.h"
#include "engine/ui/ui_system.h"

// An 800 x 600 screen with input, rendering and the UI system, and helpers to build widgets.
class UiFixture : public ::testing::Test {
protected:
    // Without a rasterizer the UI system gets null.
    explicit UiFixture(engine::TextRasterizer* rasterizer = nullptr)
        : ui(app, window, render, rasterizer) {
        input.AddSource(script);
    }

    // Without the raycaster the canvas is drawn but takes no pointer input.
    engine::GameObject& RootCanvas(const std::string& name, int order, bool raycaster = true) {
        engine::GameObject& o = scene.CreateGameObject(name);
        o.AddComponent<engine::RectTransform>();
        o.AddComponent<engine::Canvas>().sortingOrder = order;
        if (raycaster)
            o.AddComponent<engine::CanvasRaycaster>();
        return o;
    }

    engine::GameObject& Widget(const std::string& name, engine::GameObject& parent,
                               engine::Vector2 position, engine::Vector2 size) {
        engine::GameObject& o = scene.CreateGameObject(name, &parent.GetTransform());
        auto& rt = o.AddComponent<engine::RectTransform>();
        // Anchors and pivot share the parent's lower-left corner, so position is the offset
        // between the two lower-left corners and sizeDelta is the plain size.
        rt.anchorMin = rt.anchorMax = rt.pivot = {0.0f, 0.0f};
        rt.anchoredPosition = position;
        rt.sizeDelta = size;
        return o;
    }

    // Members are built in this order and destroyed in reverse: the systems need app, window and
    // renderer first, and the scene goes before the systems do.
    engine::Application app;
    engine::NullWindow window{{800.0f, 600.0f}};
    engine::NullRenderer renderer;
    engine::RenderSystem render{app, renderer, window};
    engine::InputSystem input{app};
    engine::ScriptedInputSource script;
    engine::UiSystem ui;
    engine::Scene scene{app};
};
