/*
 * Builds the window, renderer, text, audio and gamepads, then registers a callback that pumps the
 * window and quits the application once closing is requested. The window comes first because the
 * GL renderer needs its context. Without a window or a working renderer the half-built object is
 * destroyed and null returned.
 */
#include "engine/platform/sdl/sdl_backends.h"

#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sdl/sdl_audio_backend.h"
#include "engine/core/log.h"

namespace engine {

std::unique_ptr<SdlBackends> SdlBackends::Create(Application& app, const Options& options) {
    std::unique_ptr<SdlBackends> b(new SdlBackends());
    b->window_ = SdlWindow::Create(options.window);
    if (!b->window_)
        return nullptr;
    b->renderer_ = std::make_unique<GlRenderer>();
    if (!b->renderer_->Ok())
        return nullptr;
    b->text_ = std::make_unique<SdlTextRasterizer>();
    if (!options.mute)
        b->audio_ = SdlAudioBackend::Create(options.audioChannels);
    // Reached both when muted and when the audio device failed, so audio_ is set afterwards.
    if (!b->audio_)
        b->audio_ = std::make_unique<NullAudioBackend>(options.audioChannels);
    b->gamepads_ = SdlGamepadSource::Create();
    // pump_ is declared last and so destroyed first, before the window this pointer refers to.
    SdlWindow* window = b->window_.get();
    b->pump_ = SystemRegistration(app, app.AddSystem(
                                           FrameStage::Input, stage_order::kWindowEvents,
                                           [window, &app] {
                                               window->PumpEvents();
                                               if (window->CloseRequested())
                                                   app.Quit(0);
                                           },
                                           "window events"));
    return b;
}

SdlBackends::~SdlBackends() = default;

}  // namespace engine
