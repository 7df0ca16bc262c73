/*
 * Creates tweens for a transform's position, scale or rotation. Each call ends in Make, which
 * wraps a getter and a setter for one property in closures guarded by the owner's lifetime and
 * sets the transform as the tween's target. A tween that outlives its object therefore reads a
 * stored value and writes nothing.
 */
#include "engine/tween/TransformTweens.h"

#include "engine/core/GameObject.h"
#include "engine/math/MathUtil.h"

namespace engine {
namespace {

// The transform lives inside its GameObject, so the object's lifetime guards it.
struct Guard {
  Weak<GameObject> owner;
  Transform* transform;
  // The raw pointer is handed out only while the owner lives, so callers must fetch it anew at
  // each use.
  Transform* Get() const { return owner.Get() != nullptr ? transform : nullptr; }
};

Guard GuardOf(Transform& t) { return Guard{Weak<GameObject>(&t.GetGameObject()), &t}; }

template <class T, class Get, class Set>
Tween Make(Transform& t, T end, float seconds, Get get, Set set) {
  const Guard g = GuardOf(t);
  // Read while the transform surely exists; the getter falls back on it once the object is gone.
  const T initial = get(t);
  return Tweens::Manager()
      .To<T>(
          [g, initial, get]() {
            Transform* tr = g.Get();
            return tr != nullptr ? get(*tr) : initial;
          },
          [g, set](T v) {
            if (Transform* tr = g.Get()) set(*tr, v);
          },
          end, seconds)
      .SetTarget(&t);
}

}  // namespace

Tween TransformTweens::DOMove(Transform& t, const glm::vec3& end, float seconds) {
  return Make<glm::vec3>(
      t, end, seconds, [](Transform& tr) { return tr.Position(); },
      [](Transform& tr, glm::vec3 v) { tr.SetPosition(v); });
}

Tween TransformTweens::DOLocalMove(Transform& t, const glm::vec3& end, float seconds) {
  return Make<glm::vec3>(
      t, end, seconds, [](Transform& tr) { return tr.LocalPosition(); },
      [](Transform& tr, glm::vec3 v) { tr.SetLocalPosition(v); });
}

Tween TransformTweens::DOScale(Transform& t, const glm::vec3& end, float seconds) {
  return Make<glm::vec3>(
      t, end, seconds, [](Transform& tr) { return tr.LocalScale(); },
      [](Transform& tr, glm::vec3 v) { tr.SetLocalScale(v); });
}

Tween TransformTweens::DORotateQuaternion(Transform& t, const glm::quat& end, float seconds) {
  return Make<glm::quat>(
      t, end, seconds, [](Transform& tr) { return tr.Rotation(); },
      [](Transform& tr, glm::quat q) { tr.SetRotation(q); });
}

Tween TransformTweens::DOLocalRotateQuaternion(Transform& t, const glm::quat& end, float seconds) {
  return Make<glm::quat>(
      t, end, seconds, [](Transform& tr) { return tr.LocalRotation(); },
      [](Transform& tr, glm::quat q) { tr.SetLocalRotation(q); });
}

// Aims at one final orientation, so whole turns are not counted: 370 degrees about an axis has the
// same goal as 10.
Tween TransformTweens::DORotate(Transform& t, const glm::vec3& eulerDegrees, float seconds) {
  return DORotateQuaternion(t, math::Euler(eulerDegrees), seconds);
}

// The direction is taken once, at the call, so later movement of the transform or the target is
// not followed. A constraint drops one component: with Y, an offset of (3, 4, 0) becomes (3, 0, 0)
// and the look stays level.
Tween TransformTweens::DOLookAt(Transform& t, const glm::vec3& point, float seconds, AxisConstraint constraint) {
  glm::vec3 dir = point - t.Position();
  switch (constraint) {
    case AxisConstraint::X:
      dir.x = 0.0F;
      break;
    case AxisConstraint::Y:
      dir.y = 0.0F;
      break;
    case AxisConstraint::Z:
      dir.z = 0.0F;
      break;
    case AxisConstraint::None:
      break;
  }
  // A point closer than about 1e-5, or one that differs only along the dropped axis, gives no
  // direction. Turning to the current rotation still returns a tween of the requested length, so
  // callers can chain it as usual.
  if (glm::dot(dir, dir) < 1e-10F) return DORotateQuaternion(t, t.Rotation(), seconds);
  return DORotateQuaternion(t, math::LookRotation(dir), seconds);
}

}  // namespace engine
