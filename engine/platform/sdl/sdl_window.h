#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/input/input_source.h"
#include "engine/render/window.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

// The SDL window with an OpenGL 3.3 core context (current on the calling thread), and the
// input source for its mouse, touch, keyboard and text events. Screen positions are pixels
// from the bottom-left; the mouse is pointer 0 and each finger gets a pointer from 1.
class SdlWindow final : public Window, public InputSource {
public:
    struct Options {
        std::string title = "Blastgrid";
        int width = 1280;
        int height = 720;
        bool fullscreen = false;
        bool vsync = true;
    };

    // Null, with the reason logged, when SDL video or the GL context is not available.
    static std::unique_ptr<SdlWindow> Create(const Options& options);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    Vector2 Size() const override;
    void PumpEvents() override;
    bool CloseRequested() const override { return closeRequested_; }
    void Present() override;
    void SetTitle(const std::string& title) override;
    // Whether buffer swaps wait for the display's vertical sync.
    bool Vsync() const { return vsync_; }
    // Of the display the window is on; 0 when the driver does not say.
    double RefreshRate() const;

    void Poll(std::vector<InputEvent>& out) override;

private:
    SdlWindow(SDL_Window* window, void* context, bool vsync)
        : window_(window), context_(context), vsync_(vsync) {}
    void Translate(const SDL_Event& e);
    Vector2 FromWindow(float x, float y) const;
    int FingerPointer(std::int64_t finger, bool create);
    void Push(InputEvent e);

    SDL_Window* window_;
    void* context_;
    bool vsync_;
    bool closeRequested_ = false;
    bool mouseDown_ = false;
    std::vector<InputEvent> pending_;
    std::unordered_map<std::int64_t, int> fingers_;
};

}  // namespace engine
