/*
 * Owns the SDL window with its GL context and turns SDL events into engine input. PumpEvents
 * drains SDL's queue through Translate, which fills pending_; Poll later hands that batch over and
 * empties it, so pumping has to come first for input to arrive in the same frame. Positions leave
 * here in drawable pixels with the origin at the bottom left. The mouse is pointer 0 and fingers
 * are pointers from 1 up.
 */
#include "engine/platform/sdl/sdl_window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include "engine/core/log.h"
#include "engine/input/key.h"

namespace engine {

namespace {
// A burst beyond this within one frame is dropped rather than queued without bound.
constexpr std::size_t kMaxPending = 4096;
constexpr std::size_t kMaxFingers = 10;
}  // namespace

// Each failing step undoes the ones before it and returns null, since no SdlWindow exists yet
// whose destructor could do so.
std::unique_ptr<SdlWindow> SdlWindow::Create(const Options& options) {
    // Touch and mouse stay apart: each finger is its own pointer.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        spdlog::error("window: SDL video is not available: {}", SDL_GetError());
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.width, options.height, flags);
    if (!window) {
        spdlog::error("window: cannot open a {}x{} window: {}", options.width, options.height,
                      SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        spdlog::error("window: no OpenGL 3.3 core context: {}", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // A refused swap interval is worth a warning only if vsync was asked for; the window is used
    // either way.
    if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync)
        spdlog::warn("window: vsync is not available: {}", SDL_GetError());
    // Asks for the interval in force instead of trusting the request, as the driver may have
    // refused it.
    const bool vsync = SDL_GL_GetSwapInterval() != 0;
    SDL_StartTextInput();
    // glGetString needs a current context, which SDL_GL_CreateContext has just provided.
    spdlog::info("window: {}x{} on SDL's {} driver, {}, vsync {}", options.width, options.height,
                 SDL_GetCurrentVideoDriver(),
                 reinterpret_cast<const char*>(glGetString(GL_VERSION)), vsync ? "on" : "off");
    return std::unique_ptr<SdlWindow>(new SdlWindow(window, context, vsync));
}

SdlWindow::~SdlWindow() {
    // Teardown runs in reverse order of creation: the context goes before its window, and the
    // subsystems last.
    SDL_StopTextInput();
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Zero means the rate is unknown, which is also what SDL itself reports for an unspecified rate.
double SdlWindow::RefreshRate() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0)
        return 0.0;
    return mode.refresh_rate;
}

// Drawable pixels, which on high-DPI displays can outnumber the window's own units.
Vector2 SdlWindow::Size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vector2 SdlWindow::FromWindow(float x, float y) const {
    // Window coordinates (points, top-left) to drawable pixels from the bottom-left.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Vector2 size = Size();
    // In an 800x600 window with a 1600x1200 drawable both scales are 2, so the point (100, 50)
    // becomes (200, 1100). A zero window size falls back to 1 to avoid dividing by zero.
    const float sx = ww > 0 ? size.x / static_cast<float>(ww) : 1.0f;
    const float sy = wh > 0 ? size.y / static_cast<float>(wh) : 1.0f;
    return {x * sx, size.y - y * sy};
}

void SdlWindow::Push(InputEvent e) {
    if (pending_.size() < kMaxPending)
        pending_.push_back(std::move(e));
}

// Maps SDL's finger id to a small pointer id. Only a finger-down may create an entry; motion or
// release of a finger that has none gives -1 and is ignored by Translate.
int SdlWindow::FingerPointer(std::int64_t finger, bool create) {
    if (auto it = fingers_.find(finger); it != fingers_.end())
        return it->second;
    if (!create || fingers_.size() >= kMaxFingers)
        return -1;
    // Takes the lowest free id: with 1 and 3 in use the result is 2. The search ends by 10,
    // because at most nine ids are taken at this point.
    for (int id = 1;; ++id) {
        bool taken = false;
        for (const auto& entry : fingers_)
            taken = taken || entry.second == id;
        if (!taken) {
            fingers_[finger] = id;
            return id;
        }
    }
}

void SdlWindow::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        Translate(e);
}

void SdlWindow::Translate(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            // Only sets a flag; the callback registered in SdlBackends reads it after pumping and
            // quits the application.
            closeRequested_ = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Held keys make SDL send repeated key-downs; dropping them leaves one down event per
            // press.
            if (e.key.repeat)
                break;
            // A key whose name the engine does not know yields no event.
            if (auto key = KeyFromName(SDL_GetKeyName(e.key.keysym.sym)))
                Push(e.type == SDL_KEYDOWN ? InputEvent::KeyDown(*key) : InputEvent::KeyUp(*key));
            break;
        }
        case SDL_TEXTINPUT:
            Push(InputEvent::Text(e.text.text));
            break;
        case SDL_TEXTEDITING:
            Push(InputEvent::Composition(e.edit.text));
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                break;
            mouseDown_ = true;
            Push(InputEvent::PointerDown(
                0, FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y))));
            break;
        case SDL_MOUSEMOTION:
            // Motion is reported only between a left press and its release, so hovering produces
            // no pointer events.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_)
                break;
            Push(InputEvent::PointerMove(
                0, FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                break;
            mouseDown_ = false;
            Push(InputEvent::PointerUp(
                0, FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y))));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const int id = FingerPointer(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0)
                break;
            // Finger positions are normalised to the window.
            const Vector2 size = Size();
            // SDL's finger y grows downwards: 0.25 in a drawable 800 high becomes 800 - 200 = 600.
            const Vector2 p{e.tfinger.x * size.x, size.y - e.tfinger.y * size.y};
            if (e.type == SDL_FINGERDOWN) {
                Push(InputEvent::PointerDown(id, p));
            } else if (e.type == SDL_FINGERMOTION) {
                Push(InputEvent::PointerMove(id, p));
            } else {
                Push(InputEvent::PointerUp(id, p));
                // Frees the id for the next finger, after the release event has used it.
                fingers_.erase(e.tfinger.fingerId);
            }
            break;
        }
        default:
            break;
    }
}

// Appends, so events already put in out by other sources stay in front.
void SdlWindow::Poll(std::vector<InputEvent>& out) {
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

void SdlWindow::Present() {
    SDL_GL_SwapWindow(window_);
}

void SdlWindow::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(window_, title.c_str());
}

}  // namespace engine
