/*
 * Polls controller state and reports it as input events, but only where it differs from what was
 * last reported. Poll first calls Reconcile, which refreshes SDL's state, drops detached pads and
 * opens new ones; it then reads the pad at the front of pads_. stick_ and buttons_ remember the
 * last reported values, so plugging, unplugging and a change of front pad come out as ordinary
 * differences.
 */
#include "engine/platform/sdl/sdl_gamepad_source.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

namespace {

// More pads than players at one screen only cost polling.
constexpr std::size_t kMaxPads = 8;

// SDL axes run from -32768 to 32767. Dividing by 32767 takes the lowest value slightly past -1,
// which the clamp cuts off; 16384 gives about 0.5.
float Axis(SDL_GameController* pad, SDL_GameControllerAxis axis) {
    return std::clamp(static_cast<float>(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f, -1.0f,
                      1.0f);
}

}  // namespace

std::unique_ptr<SdlGamepadSource> SdlGamepadSource::Create() {
    // A pad keeps steering while another window has the focus, like the keyboard does not;
    // the player looks at the game window anyway.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        spdlog::warn("gamepads unavailable: {}", SDL_GetError());
        return nullptr;
    }
    // With these events ignored SDL does not refresh the pads by itself, so Reconcile has to call
    // SDL_GameControllerUpdate.
    SDL_GameControllerEventState(SDL_IGNORE);
    SDL_JoystickEventState(SDL_IGNORE);
    return std::unique_ptr<SdlGamepadSource>(new SdlGamepadSource());
}

SdlGamepadSource::~SdlGamepadSource() {
    // Pads have to be closed while the subsystem is still running.
    for (SDL_GameController* pad : pads_) {
        SDL_GameControllerClose(pad);
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlGamepadSource::Reconcile() {
    SDL_GameControllerUpdate();
    // remove_if keeps the order of the rest, so when the front pad leaves, the next oldest takes
    // over.
    pads_.erase(std::remove_if(pads_.begin(), pads_.end(),
                               [](SDL_GameController* pad) {
                                   if (SDL_GameControllerGetAttached(pad))
                                       return false;
                                   SDL_GameControllerClose(pad);
                                   return true;
                               }),
                pads_.end());
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count && pads_.size() < kMaxPads; ++i) {
        if (!SDL_IsGameController(i))
            continue;
        // The index i shifts as devices come and go; the instance id stays with a device while it
        // is connected, so it tells whether the pad is already open.
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        const bool open = std::any_of(pads_.begin(), pads_.end(), [id](SDL_GameController* pad) {
            return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id;
        });
        if (open)
            continue;
        // A pad that fails to open is not stored, so the next Poll tries it again.
        if (SDL_GameController* pad = SDL_GameControllerOpen(i)) {
            spdlog::info("gamepad connected: {}", SDL_GameControllerName(pad) != nullptr
                                                      ? SDL_GameControllerName(pad)
                                                      : "unnamed");
            pads_.push_back(pad);
        }
    }
}

void SdlGamepadSource::Poll(std::vector<InputEvent>& out) {
    Reconcile();
    Vector2 stick{0.0f};
    std::array<bool, kPadButtonCount> buttons{};
    if (!pads_.empty()) {
        SDL_GameController* pad = pads_.front();
        // SDL's y grows downwards; the game's screen y grows upwards.
        stick = {Axis(pad, SDL_CONTROLLER_AXIS_LEFTX), -Axis(pad, SDL_CONTROLLER_AXIS_LEFTY)};
        buttons[static_cast<int>(PadButton::South)] =
            SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A) != 0;
        buttons[static_cast<int>(PadButton::East)] =
            SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_B) != 0;
    }
    if (stick != stick_) {
        stick_ = stick;
        out.push_back(InputEvent::PadStick(stick));
    }
    // With no pad left the new state is all released: a button held at unplugging has buttons_
    // true and buttons false, and yields one PadButtonUp.
    for (int b = 0; b < kPadButtonCount; ++b) {
        if (buttons[b] == buttons_[b])
            continue;
        buttons_[b] = buttons[b];
        const auto button = static_cast<PadButton>(b);
        out.push_back(buttons[b] ? InputEvent::PadButtonDown(button)
                                 : InputEvent::PadButtonUp(button));
    }
}

}  // namespace engine
