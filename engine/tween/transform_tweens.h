#pragma once

#include <memory>
#include <string>

#include "engine/math/math.h"
#include "engine/tween/tween_manager.h"

namespace engine {

class GameObject;
class Transform;

// The tween manager of the object's Application; null (with an error line) when it has none.
TweenManager* TweenManagerOf(const GameObject& object);

// Makes the object the tween's target and kills the tween (without completing it) once the
// object is being destroyed.
Tween& LinkTo(Tween& tween, const GameObject& object);

// Any value of the object (a colour or alpha of one of its widgets, a text) tweened by the
// object's manager and linked to the object. Without a manager the tween is returned but
// never runs.
template <class T>
std::shared_ptr<ValueTween<T>> TweenValue(const GameObject& owner,
                                          typename ValueTween<T>::Getter getter,
                                          typename ValueTween<T>::Setter setter, T end,
                                          float duration) {
    auto t = std::make_shared<ValueTween<T>>(std::move(getter), std::move(setter), end, duration);
    LinkTo(*t, owner);
    if (TweenManager* m = TweenManagerOf(owner))
        m->Add(t);
    return t;
}
std::shared_ptr<TextTween> TweenText(const GameObject& owner, TextTween::Getter getter,
                                     TextTween::Setter setter, std::string end, float duration);

// World position; one world axis (0 x, 1 y, 2 z); local scale. A speed-based move takes
// `duration` as units per second.
std::shared_ptr<ValueTween<Vector3>> TweenMove(Transform& transform, const Vector3& to,
                                               float duration);
std::shared_ptr<ValueTween<float>> TweenMoveAxis(Transform& transform, int axis, float to,
                                                 float duration);
std::shared_ptr<ValueTween<Vector3>> TweenMoveBySpeed(Transform& transform, const Vector3& to,
                                                      float unitsPerSecond);
std::shared_ptr<ValueTween<Vector3>> TweenScale(Transform& transform, const Vector3& to,
                                                float duration);

}  // namespace engine
