/*
 * Carries vectors, rotations and poses between component code, which uses glm floats, and the
 * Bullet world, with overloads chosen by argument type. The functions keep no state. The
 * conversions do not check their input, so a NaN goes straight through and callers test with
 * IsFinite where it matters.
 */
#pragma once
// Conversions between glm and Bullet math types, and finiteness checks.
// The explicit casts keep this warning-free whatever precision btScalar has.

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::detail {

inline btVector3 ToBt(const glm::vec3& v) {
  return {static_cast<btScalar>(v.x), static_cast<btScalar>(v.y), static_cast<btScalar>(v.z)};
}

inline glm::vec3 ToGlm(const btVector3& v) {
  return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}

inline btQuaternion ToBt(const glm::quat& q) {
  return {static_cast<btScalar>(q.x), static_cast<btScalar>(q.y), static_cast<btScalar>(q.z),
          static_cast<btScalar>(q.w)};
}

// glm's constructor takes w first while Bullet's takes it last, hence the different order from
// ToBt.
inline glm::quat ToGlm(const btQuaternion& q) {
  return {static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z())};
}

inline btTransform ToBt(const glm::quat& rotation, const glm::vec3& position) {
  return btTransform(ToBt(rotation), ToBt(position));
}

inline bool IsFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline bool IsFinite(const glm::quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

inline bool IsFinite(const btVector3& v) {
  return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

inline bool IsFinite(const btTransform& t) {
  // Bullet stores the rotation as a matrix; a non-finite entry that reaches the quaternion is
  // caught below.
  const btQuaternion q = t.getRotation();
  return IsFinite(t.getOrigin()) && std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) &&
         std::isfinite(q.w());
}

}  // namespace engine::detail
