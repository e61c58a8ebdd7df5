#pragma once

#include <memory>

#include "engine/audio/audio_backend.h"
#include "engine/core/application.h"
#include "engine/platform/sdl/sdl_gamepad_source.h"
#include "engine/platform/sdl/sdl_text_rasterizer.h"
#include "engine/platform/sdl/sdl_window.h"
#include "engine/render/gl/gl_renderer.h"

namespace engine {

// The windowed backends chosen once at start-up: SDL window and input, the GL renderer,
// SDL_ttf text, game controllers and the SDL mixer, or silence when muted or without an audio
// device. Pumps the window's events at the start of each frame and quits the application when the
// window is closed.
class SdlBackends {
public:
    struct Options {
        SdlWindow::Options window;
        bool mute = false;
        int audioChannels = 16;
    };

    // Null, with the reason logged, when no window or no GL 3.3 context can be had.
    static std::unique_ptr<SdlBackends> Create(Application& app, const Options& options);
    ~SdlBackends();
    SdlBackends(const SdlBackends&) = delete;
    SdlBackends& operator=(const SdlBackends&) = delete;

    SdlWindow& Window() { return *window_; }
    GlRenderer& Renderer() { return *renderer_; }
    SdlTextRasterizer& Text() { return *text_; }
    AudioBackend& Audio() { return *audio_; }
    // Null when SDL's controller subsystem did not start: play goes on without pads.
    SdlGamepadSource* Gamepads() { return gamepads_.get(); }

private:
    SdlBackends() = default;

    std::unique_ptr<SdlWindow> window_;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<SdlTextRasterizer> text_;
    std::unique_ptr<AudioBackend> audio_;
    std::unique_ptr<SdlGamepadSource> gamepads_;
    SystemRegistration pump_;
};

}  // namespace engine
