/*
 * Builds tweens that read and write a game object's transform or text, and ties each one to that
 * object. The builders wrap a getter and a setter in a tween, which LinkTo marks and guards before
 * the object's manager queues it. Nothing moves until a later manager update, so callers can still
 * chain settings on the returned handle.
 */
#include "engine/tween/transform_tweens.h"

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"

namespace engine {

TweenManager* TweenManagerOf(const GameObject& object) {
    TweenManager* m = object.GetScene().App().services().Get<TweenManager>();
    if (m == nullptr)
        spdlog::error("no tween manager: the tween of '{}' does not run", object.Name());
    return m;
}

Tween& LinkTo(Tween& tween, const GameObject& object) {
    Ref<GameObject> ref(const_cast<GameObject*>(&object));
    // The target is the game object's address, so TweenManager::Kill needs that pointer, not the
    // transform's.
    tween.SetTarget(&object);
    tween.SetLink([ref] { return ref && !ref->IsDestroying(); });
    return tween;
}

std::shared_ptr<TextTween> TweenText(const GameObject& owner, TextTween::Getter getter,
                                     TextTween::Setter setter, std::string end, float duration) {
    auto t =
        std::make_shared<TextTween>(std::move(getter), std::move(setter), std::move(end), duration);
    t->SetEase(Ease::Linear);
    LinkTo(*t, owner);
    if (TweenManager* m = TweenManagerOf(owner))
        m->Add(t);
    return t;
}

std::shared_ptr<ValueTween<Vector3>> TweenMove(Transform& transform, const Vector3& to,
                                               float duration) {
    // The tween is killed before its object goes, so the raw transform stays valid.
    Transform* t = &transform;
    return TweenValue<Vector3>(
        transform.GetGameObject(), [t] { return t->Position(); },
        [t](const Vector3& p) { t->SetPosition(p); }, to, duration);
}

std::shared_ptr<ValueTween<float>> TweenMoveAxis(Transform& transform, int axis, float to,
                                                 float duration) {
    Transform* t = &transform;
    // Out-of-range axes are clamped, -1 to 0 and 5 to 2, so the index stays within the vector.
    const int a = axis < 0 ? 0 : (axis > 2 ? 2 : axis);
    return TweenValue<float>(
        transform.GetGameObject(), [t, a] { return t->Position()[a]; },
        [t, a](const float& v) {
            // The position is read afresh at each step, so tweens on the other axes can run at the
            // same time.
            Vector3 p = t->Position();
            p[a] = v;
            t->SetPosition(p);
        },
        to, duration);
}

std::shared_ptr<ValueTween<Vector3>> TweenMoveBySpeed(Transform& transform, const Vector3& to,
                                                      float unitsPerSecond) {
    auto tween = TweenMove(transform, to, unitsPerSecond);
    // Setting this after queuing works because Startup reads the flag later: 6 units at 3 per
    // second take 2 seconds.
    tween->SetSpeedBased();
    return tween;
}

std::shared_ptr<ValueTween<Vector3>> TweenScale(Transform& transform, const Vector3& to,
                                                float duration) {
    Transform* t = &transform;
    return TweenValue<Vector3>(
        transform.GetGameObject(), [t] { return t->LocalScale(); },
        [t](const Vector3& s) { t->SetLocalScale(s); }, to, duration);
}

}  // namespace engine
