/*
 * Once per frame the sources are drained into one list and the events applied in order, so later
 * events see the state left by earlier ones. Keys become held flags plus one-frame edges; pointer
 * events become callbacks. A pointer is bound to the handler hit at its down, wherever it moves
 * afterwards. A handler may go away inside a callback if Forget is called, because the links
 * Forget clears are tested again before the next call.
 */
#include "engine/input/input_system.h"

#include <algorithm>

namespace engine {

namespace {
// A frame's events beyond this are dropped: a runaway source must not grow memory.
constexpr std::size_t kMaxEventsPerFrame = 4096;
// A down beyond this limit is not recorded, so the later moves and up of that pointer find no
// entry and reach no handler.
constexpr std::size_t kMaxPointers = 16;
constexpr std::size_t kMaxTextBytes = 4096;
}  // namespace

// The lambda captures this, so the object must stay at one address, and the Application must
// outlive it because the destructor still reaches the registry.
InputSystem::InputSystem(Application& app) : app_(app) {
    app.services().Provide(this);
    system_ = SystemRegistration(
        app, app.AddSystem(
                 FrameStage::Input, stage_order::kInput, [this] { Process(); }, "input"));
}

InputSystem::~InputSystem() {
    app_.services().Remove(this);
}

void InputSystem::AddSource(InputSource& source) {
    sources_.push_back(&source);
}

void InputSystem::RemoveSource(InputSource& source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), &source), sources_.end());
}

void InputSystem::AddRaycaster(PointerRaycaster& raycaster) {
    raycasters_.push_back(&raycaster);
}

void InputSystem::RemoveRaycaster(PointerRaycaster& raycaster) {
    raycasters_.erase(std::remove(raycasters_.begin(), raycasters_.end(), &raycaster),
                      raycasters_.end());
}

void InputSystem::Forget(PointerHandler& handler) {
    for (Pointer& p : pointers_) {
        if (p.handler == &handler)
            p.handler = nullptr;
    }
    if (releasing_ == &handler)
        releasing_ = nullptr;
}

PointerHandler* InputSystem::HitTest(const Vector2& position) const {
    // Priorities are read at each hit: a canvas's sorting order changes with its form's depth.
    PointerHandler* best = nullptr;
    int bestPriority = 0;
    // A miss does not block lower priorities, and on a tie the raycaster added first wins. With
    // priorities 10 (miss), 5 (hit) and 5, the second gives the result and the third is not asked.
    for (PointerRaycaster* r : raycasters_) {
        const int priority = r->Priority();
        if (best && priority <= bestPriority)
            continue;
        if (PointerHandler* h = r->HitTest(position)) {
            best = h;
            bestPriority = priority;
        }
    }
    return best;
}

InputSystem::Pointer* InputSystem::FindPointer(int id) {
    for (Pointer& p : pointers_) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

void InputSystem::Process() {
    // Just what belongs to one frame is cleared; held flags, the stick and the composition carry
    // over. A second call in the same frame would wipe the edges of the first.
    down_.fill(false);
    up_.fill(false);
    padDown_.fill(false);
    text_.clear();
    events_.clear();
    for (InputSource* s : sources_)
        s->Poll(events_);
    if (events_.size() > kMaxEventsPerFrame)
        events_.resize(kMaxEventsPerFrame);
    for (const InputEvent& e : events_)
        Apply(e);
}

void InputSystem::Apply(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::KeyDown:
            // A repeated down for a held key raises no new edge. A down and up within one frame
            // leave both edges set and the key not held.
            if (!held_[Index(e.key)])
                down_[Index(e.key)] = true;
            held_[Index(e.key)] = true;
            return;
        case InputEvent::Kind::KeyUp:
            if (held_[Index(e.key)])
                up_[Index(e.key)] = true;
            held_[Index(e.key)] = false;
            return;
        case InputEvent::Kind::Text:
            // Text that would pass the limit is dropped whole, not cut: 4090 bytes plus 10 stays
            // at 4090.
            if (text_.size() + e.text.size() <= kMaxTextBytes)
                text_ += e.text;
            composition_.clear();
            return;
        case InputEvent::Kind::Composition:
            composition_ = e.text.substr(0, kMaxTextBytes);
            return;
        case InputEvent::Kind::PadStick:
            padStick_ = glm::clamp(e.position, Vector2(-1.0f), Vector2(1.0f));
            return;
        case InputEvent::Kind::PadButtonDown:
            if (!padHeld_[static_cast<int>(e.padButton)])
                padDown_[static_cast<int>(e.padButton)] = true;
            padHeld_[static_cast<int>(e.padButton)] = true;
            return;
        case InputEvent::Kind::PadButtonUp:
            padHeld_[static_cast<int>(e.padButton)] = false;
            return;
        default:
            break;
    }
    lastPointer_ = e.position;
    Pointer* p = FindPointer(e.pointerId);
    if (e.kind == InputEvent::Kind::PointerDown) {
        if (p || pointers_.size() >= kMaxPointers)
            return;  // already down, or too many
        pointers_.push_back({e.pointerId, e.position, e.position, HitTest(e.position), false});
        Pointer& np = pointers_.back();
        if (np.handler)
            np.handler->OnPointerDown({np.id, np.position, np.pressPosition, {}, false});
        return;
    }
    if (!p)
        return;  // a move or up of a pointer that never went down here
    Vector2 delta = e.position - p->position;
    p->position = e.position;
    PointerEventData data{p->id, p->position, p->pressPosition, delta, p->dragging};
    if (e.kind == InputEvent::Kind::PointerMove) {
        // Travel is measured from the press, so five 1-pixel moves in one direction reach a
        // threshold of 5, and the first OnDrag then carries a delta of just 1. Coming back does
        // not end the drag.
        if (!p->dragging && glm::length(p->position - p->pressPosition) >= dragThreshold) {
            p->dragging = data.dragging = true;
            if (p->handler)
                p->handler->OnBeginDrag(data);
        }
        // Re-read: OnBeginDrag may have made the handler forget itself.
        if (p->dragging && p->handler)
            p->handler->OnDrag(data);
        return;
    }
    // Up: the handler may go away in its callbacks, so the pointer is removed first.
    Pointer done = *p;
    pointers_.erase(pointers_.begin() + (p - pointers_.data()));
    // Kept in a member so that Forget can null it between callbacks, hence the test before each.
    // OnPointerUp comes first, then either the click or the end of the drag.
    releasing_ = done.handler;
    if (releasing_)
        releasing_->OnPointerUp(data);
    // A drag is not a click.
    if (releasing_ && !done.dragging && HitTest(done.position) == releasing_) {
        releasing_->OnPointerClick(data);
    }
    if (releasing_ && done.dragging)
        releasing_->OnEndDrag(data);
    releasing_ = nullptr;
}

}  // namespace engine
