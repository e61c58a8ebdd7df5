/*
 * Connects a component to what lies beyond its own fields: lookups go through the owning object to
 * the scene and the application, delayed calls to the scheduler, and routines to the routine
 * runner. The component passes itself as the owner of those calls and routines, which lets the
 * scene cancel them by component when it tears the component down. Enabling and disabling are
 * handed to the scene, which runs the callbacks.
 */
#include "engine/scene/component.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {

Transform& Component::GetTransform() const {
    return owner_->GetTransform();
}
Scene& Component::GetScene() const {
    return owner_->GetScene();
}
Application& Component::App() const {
    return owner_->GetScene().App();
}
const Time& Component::GetTime() const {
    return App().time();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled || isTransform_)
        return;
    enabled_ = enabled;
    // A detached component just keeps the flag; the scene reads it once the component is attached.
    if (!owner_ || destroying_)
        return;
    Scene& scene = owner_->GetScene();
    if (Scene::InBuild(*owner_))
        return;  // the finished tree is brought up to date as a whole
    if (enabled) {
        scene.RefreshComponent(*this, owner_->ActiveInHierarchy());
    } else if (live_) {
        // This path does not stop the component's routines; leaving the active hierarchy does.
        scene.DisableComponent(*this);
    }
}

Component* Component::Find(Predicate pred, Scope scope, bool includeInactive) const {
    return owner_ ? owner_->Find(pred, scope, includeInactive) : nullptr;
}

TimerId Component::Invoke(float delay, std::function<void()> fn) {
    return App().scheduler().Invoke(this, delay, std::move(fn));
}

TimerId Component::InvokeRepeating(float firstDelay, float interval, std::function<void()> fn) {
    return App().scheduler().InvokeRepeating(this, firstDelay, interval, std::move(fn));
}

bool Component::CancelInvoke(TimerId id) {
    return App().scheduler().Cancel(id);
}
void Component::CancelInvoke() {
    App().scheduler().CancelAll(this);
}
bool Component::IsInvoking() const {
    return App().scheduler().HasCalls(this);
}

RoutineId Component::StartRoutine(Routine routine) {
    // The enabled flag is not checked, so a disabled component on an active object can still start
    // routines.
    if (!owner_ || !owner_->ActiveInHierarchy() || destroying_) {
        spdlog::warn("Routine not started: object '{}' is inactive",
                     owner_ ? owner_->Name() : std::string("(detached)"));
        return 0;
    }
    return App().routines().Start(this, std::move(routine));
}

bool Component::StopRoutine(RoutineId id) {
    return App().routines().Stop(id);
}
void Component::StopAllRoutines() {
    App().routines().StopAll(this);
}

}  // namespace engine
