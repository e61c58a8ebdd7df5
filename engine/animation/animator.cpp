/*
 * Plays an animator controller on a game object by writing the current clip's curves to transforms
 * at or below it. SetController builds a state machine, the parameter setters and Play steer it,
 * and Step advances it and then poses the transforms. Target objects are looked up on first use
 * and remembered until the next restart. Enabling adds the animator to the AnimatorSystem;
 * disabling or destroying it takes it out. Without a controller there is no machine, so the calls
 * that use one check for it first.
 */
#include "engine/animation/animator.h"

#include "engine/animation/animator_system.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {

Animator::~Animator() {
    if (system_ != nullptr)
        system_->Remove(*this);
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    Restart(true);
}

// Drops the state, the parameters and the remembered targets, then starts afresh from controller_;
// with no controller the animator stays empty. reportMissing is false when disabling, so a pooled
// object does not log the same unknown behaviours each time it is hidden.
void Animator::Restart(bool reportMissing) {
    machine_.reset();
    bindings_.clear();
    bound_.clear();
    if (!controller_)
        return;
    machine_ = std::make_unique<AnimatorStateMachine>(controller_, this);
    for (const auto& name :
         reportMissing ? machine_->MissingBehaviours() : std::vector<std::string>{}) {
        spdlog::error("Animator of '{}': unknown state behaviour '{}'",
                      GetGameObjectPtr() ? GetGameObject().Name() : std::string(), name);
    }
    // Both tables are indexed by clip and then by curve, exactly as in the controller, so they
    // must be rebuilt whenever the controller changes.
    for (const auto& clip : controller_->clips) {
        bindings_.emplace_back(clip.curves.size());
        bound_.emplace_back(clip.curves.size(), false);
    }
}

void Animator::Warn(const std::string& name) const {
    // An animator can get its controller and parameters before it belongs to an object; the name
    // is then logged as empty.
    spdlog::warn("Animator of '{}' has no parameter '{}' of that type",
                 GetGameObjectPtr() ? GetGameObject().Name() : std::string(), name);
}

// The setters warn both when the machine refuses the name and when there is no machine, in which
// case the value is lost: a controller set later does not receive it.
void Animator::SetBool(const std::string& name, bool value) {
    if (!machine_ || !machine_->SetBool(name, value))
        Warn(name);
}
void Animator::SetFloat(const std::string& name, float value) {
    if (!machine_ || !machine_->SetFloat(name, value))
        Warn(name);
}
void Animator::SetInteger(const std::string& name, int value) {
    if (!machine_ || !machine_->SetInteger(name, value))
        Warn(name);
}
void Animator::SetTrigger(const std::string& name) {
    if (!machine_ || !machine_->SetTrigger(name))
        Warn(name);
}
void Animator::ResetTrigger(const std::string& name) {
    if (!machine_ || !machine_->ResetTrigger(name))
        Warn(name);
}
// Unlike the setters, the getters do not warn: without a machine they return false or zero.
bool Animator::GetBool(const std::string& name) const {
    return machine_ && machine_->GetBool(name);
}
float Animator::GetFloat(const std::string& name) const {
    return machine_ ? machine_->GetFloat(name) : 0.0f;
}
int Animator::GetInteger(const std::string& name) const {
    return machine_ ? machine_->GetInteger(name) : 0;
}

bool Animator::Play(const std::string& stateName) {
    if (machine_ && machine_->Play(stateName))
        return true;
    spdlog::warn("Animator of '{}' has no state '{}'",
                 GetGameObjectPtr() ? GetGameObject().Name() : std::string(), stateName);
    return false;
}

AnimatorStateInfo Animator::GetCurrentStateInfo() const {
    return machine_ ? machine_->CurrentStateInfo() : AnimatorStateInfo{};
}

void Animator::Step(float deltaTime) {
    if (!machine_)
        return;
    // Keeps the machine alive if a behaviour swaps the controller mid-step.
    const std::shared_ptr<const AnimatorController> keep = controller_;
    AnimatorStateMachine* machine = machine_.get();
    // Speed scales the time step, not the clip: at speed 2 a step of 0.05 s advances the machine
    // by 0.1 s, which affects everything it times.
    machine->Update(deltaTime * speed_);
    if (machine_.get() == machine)
        Pose();
}

Transform* Animator::Bound(int clip, std::size_t curve) {
    if (!bound_[clip][curve]) {
        // Marked before the lookup, so a missing object is searched for and warned about once, not
        // every frame. An object added under that path later is found only after a restart.
        bound_[clip][curve] = true;
        const std::string& path = controller_->clips[clip].curves[curve].path;
        Transform* t = path.empty() ? &GetTransform() : GetTransform().Find(path);
        if (t == nullptr) {
            spdlog::warn("Animator of '{}': clip '{}' drives a missing object '{}'",
                         GetGameObject().Name(), controller_->clips[clip].name, path);
        }
        bindings_[clip][curve] = Ref<Transform>(t);
    }
    return bindings_[clip][curve].Get();
}

// Runs after the machine's update, so it shows the state entered in this step. A state without a
// clip has a negative index and leaves the transforms as they were. If two curves drive the same
// property of one object, the later one wins.
void Animator::Pose() {
    const int clip = machine_->CurrentState().clip;
    if (clip < 0)
        return;
    const TransformClip& c = controller_->clips[clip];
    const float t = c.LocalTime(machine_->SecondsInState());
    for (std::size_t i = 0; i < c.curves.size(); ++i) {
        Transform* target = Bound(clip, i);
        if (target == nullptr)
            continue;
        const Vector3 v = c.curves[i].Sample(t);
        switch (c.curves[i].property) {
            case ClipProperty::LocalPosition:
                target->SetLocalPosition(v);
                break;
            case ClipProperty::LocalEulerAngles:
                target->SetLocalEulerAngles(v);
                break;
            case ClipProperty::LocalScale:
                target->SetLocalScale(v);
                break;
        }
    }
}

void Animator::Awake() {
    // A controller set on a detached prototype names no object yet: report it now.
    if (controller_ && !machine_)
        SetController(controller_);
}

void Animator::OnEnable() {
    AnimatorSystem* system = App().services().Get<AnimatorSystem>();
    if (system == nullptr) {
        spdlog::error("no animator system: the animator of '{}' does not run",
                      GetGameObject().Name());
        return;
    }
    system->Add(*this);
}

// Leaves the system first and then restarts, so the next enable begins in a new machine with
// default parameters and looks its targets up again.
void Animator::OnDisable() {
    if (system_ != nullptr)
        system_->Remove(*this);
    // Like a freshly made one when it is enabled again (a pooled model shown anew).
    if (controller_)
        Restart(false);
}

}  // namespace engine
