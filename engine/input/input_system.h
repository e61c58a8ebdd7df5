#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/input/input_event.h"
#include "engine/input/input_source.h"
#include "engine/input/key.h"
#include "engine/input/pointer_handler.h"
#include "engine/input/pointer_raycaster.h"

namespace engine {

// At the input stage: reads the sources, keeps key and pointer state for this frame, and
// routes pointers to the handlers found by the raycasters. Offers itself as a service.
class InputSystem {
public:
    struct Pointer {
        int id;
        Vector2 position;
        Vector2 pressPosition;
        PointerHandler* handler;  // the one that took the down, or null
        bool dragging;
    };

    explicit InputSystem(Application& app);
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    void AddSource(InputSource& source);
    void RemoveSource(InputSource& source);
    void AddRaycaster(PointerRaycaster& raycaster);
    void RemoveRaycaster(PointerRaycaster& raycaster);
    // A handler going away must be forgotten, or a pointer it holds would reach it later.
    void Forget(PointerHandler& handler);

    // Held now.
    bool GetKey(Key key) const { return held_[Index(key)]; }
    // Went down / up during this frame.
    bool GetKeyDown(Key key) const { return down_[Index(key)]; }
    bool GetKeyUp(Key key) const { return up_[Index(key)]; }
    const std::string& TextThisFrame() const { return text_; }
    // What the input method is composing now (kept across frames until it changes).
    const std::string& Composition() const { return composition_; }
    const std::vector<InputEvent>& EventsThisFrame() const { return events_; }
    // The gamepad's left stick, raw (no dead zone); (0, 0) without a pad.
    Vector2 PadStick() const { return padStick_; }
    bool GetPadButtonDown(PadButton button) const { return padDown_[static_cast<int>(button)]; }
    // Pointers held down now.
    const std::vector<Pointer>& Pointers() const { return pointers_; }
    Vector2 LastPointerPosition() const { return lastPointer_; }

    // Pixels a pointer must travel before its move counts as a drag.
    float dragThreshold = 5.0f;

    // The input stage (public for drivers that step by hand).
    void Process();

private:
    static int Index(Key key) { return static_cast<int>(key); }
    void Apply(const InputEvent& e);
    PointerHandler* HitTest(const Vector2& position) const;
    Pointer* FindPointer(int id);

    Application& app_;
    std::vector<InputSource*> sources_;
    std::vector<PointerRaycaster*> raycasters_;
    std::array<bool, kKeyCount> held_{};
    std::array<bool, kKeyCount> down_{};
    std::array<bool, kKeyCount> up_{};
    Vector2 padStick_{0.0f};
    std::array<bool, kPadButtonCount> padHeld_{};
    std::array<bool, kPadButtonCount> padDown_{};
    std::string text_;
    std::string composition_;
    std::vector<InputEvent> events_;
    std::vector<Pointer> pointers_;
    Vector2 lastPointer_{0.0f};
    PointerHandler* releasing_ = nullptr;  // during the callbacks of a pointer going up
    SystemRegistration system_;
};

}  // namespace engine
