/*
 * Stateless helpers for rotations, vectors and scalars, taking and returning angles in degrees and
 * converting to radians around the glm and standard library calls. Degenerate input is mostly
 * caught by a small threshold and given a fixed answer: SafeNormalize returns an exact zero
 * vector, which the rotation builders test for and turn into the identity. SmoothDamp is the one
 * function that carries state from call to call, in the caller's velocity.
 */
#include "engine/math/MathUtil.h"

#include <algorithm>
#include <cmath>

#include <glm/gtx/quaternion.hpp>

namespace engine::math {

glm::quat Euler(const glm::vec3& degrees) {
  const glm::vec3 r = degrees * Deg2Rad;
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  // The rightmost factor acts first, giving z, then x, then y. EulerAngles depends on this exact
  // order.
  return qy * qx * qz;
}

glm::vec3 EulerAngles(const glm::quat& qIn) {
  const glm::quat q = glm::normalize(qIn);
  // Rotation matrix of q = Ry * Rx * Rz; read the angles back from its entries.
  const glm::mat3 m = glm::mat3_cast(q);
  // glm is column-major: m[col][row].
  const float sinX = std::clamp(-m[2][1], -1.0F, 1.0F);
  float x = std::asin(sinX);
  float y = 0.0F;
  float z = 0.0F;
  if (std::fabs(sinX) < 0.9999F) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold the roll into the yaw.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0F;
  }
  auto wrap360 = [](float deg) {
    float d = std::fmod(deg, 360.0F);
    if (d < 0.0F) d += 360.0F;
    // Values within rounding of a full turn become 0, so a tiny negative angle does not read as
    // almost 360.
    if (d >= 359.9999F) d = 0.0F;
    return d;
  };
  return {wrap360(x * Rad2Deg), wrap360(y * Rad2Deg), wrap360(z * Rad2Deg)};
}

glm::quat AngleAxis(float degrees, const glm::vec3& axis) {
  const glm::vec3 n = SafeNormalize(axis);
  if (n == glm::vec3(0.0F)) return glm::quat(1, 0, 0, 0);
  return glm::angleAxis(degrees * Deg2Rad, n);
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
  const glm::vec3 f = SafeNormalize(forward);
  if (f == glm::vec3(0.0F)) return glm::quat(1, 0, 0, 0);
  // With up = +y and forward = +z this gives +x. A zero up vector also yields a zero product and
  // takes the fallback below.
  glm::vec3 r = glm::cross(up, f);
  if (glm::dot(r, r) < 1e-12F) {
    // Forward parallel to up: any axis not parallel to forward gives a right axis.
    r = glm::cross(std::fabs(f.y) < 0.9F ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, -1), f);
  }
  r = glm::normalize(r);
  const glm::vec3 u = glm::cross(f, r);
  glm::mat3 m;
  m[0] = r;
  m[1] = u;
  m[2] = f;
  return glm::normalize(glm::quat_cast(m));
}

glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to) {
  const glm::vec3 a = SafeNormalize(from);
  const glm::vec3 b = SafeNormalize(to);
  if (a == glm::vec3(0.0F) || b == glm::vec3(0.0F)) return glm::quat(1, 0, 0, 0);
  return glm::rotation(a, b);
}

float Angle(const glm::quat& a, const glm::quat& b) {
  // The absolute value is needed because q and -q are the same rotation; the upper limit keeps
  // acos defined.
  const float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0F);
  // Rotations closer than about 0.16 degrees count as equal, so RotateTowards jumps to its target
  // from there.
  return d > 1.0F - 1e-6F ? 0.0F : std::acos(d) * 2.0F * Rad2Deg;
}

float Angle(const glm::vec3& from, const glm::vec3& to) {
  const float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denom < 1e-15F) return 0.0F;
  const float c = std::clamp(glm::dot(from, to) / denom, -1.0F, 1.0F);
  return std::acos(c) * Rad2Deg;
}

float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
  const float unsignedAngle = Angle(from, to);
  const glm::vec3 c = glm::cross(from, to);
  // From +z to +x about +y gives +90. A zero product counts as positive, so +z to -z gives +180.
  const float sign = glm::dot(axis, c) < 0.0F ? -1.0F : 1.0F;
  return unsignedAngle * sign;
}

glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t) {
  const float c = Clamp01(t);
  // All the way: the end itself (on the short path's side, as the interpolation takes it).
  if (c >= 1.0F) return glm::dot(a, b) < 0.0F ? -b : b;
  return glm::slerp(a, b, c);
}

glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle <= 0.0F) return to;
  // With 90 degrees to go and maxDegrees 30, this interpolates a third of the way.
  return glm::slerp(from, to, std::min(1.0F, maxDegrees / angle));
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance) {
  const glm::vec3 d = target - current;
  const float len = glm::length(d);
  // The zero test protects the division below when maxDistance is negative.
  if (len <= maxDistance || len == 0.0F) return target;
  return current + d / len * maxDistance;
}

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * Clamp01(t); }

float InverseLerp(float a, float b, float value) {
  if (a == b) return 0.0F;
  // Also works for a descending range: a = 10, b = 0, value = 2 gives 0.8.
  return Clamp01((value - a) / (b - a));
}

float Clamp01(float v) { return std::clamp(v, 0.0F, 1.0F); }

glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& normal) { return v - Project(v, normal); }

glm::vec3 Project(const glm::vec3& v, const glm::vec3& onNormal) {
  const float sq = glm::dot(onNormal, onNormal);
  if (sq < 1e-15F) return glm::vec3(0.0F);
  // Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) onto (0, 2,
  // 0) gives (0, 4, 0).
  return onNormal * (glm::dot(v, onNormal) / sq);
}

glm::vec3 ClampMagnitude(const glm::vec3& v, float maxLength) {
  const float sq = glm::dot(v, v);
  if (sq > maxLength * maxLength && sq > 0.0F) return v / std::sqrt(sq) * maxLength;
  return v;
}

glm::vec3 SafeNormalize(const glm::vec3& v) {
  const float sq = glm::dot(v, v);
  // Also returns zero for NaN or infinite components, and for vectors so long that the squared
  // length overflows.
  if (sq < 1e-20F || !std::isfinite(sq)) return glm::vec3(0.0F);
  return v / std::sqrt(sq);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
  smoothTime = std::max(0.0001F, smoothTime);
  const float omega = 2.0F / smoothTime;
  const float x = omega * deltaTime;
  const float e = 1.0F / (1.0F + x + 0.48F * x * x + 0.235F * x * x * x);
  const float change = current - target;
  // Must be computed before velocity is overwritten, since the new position depends on the old
  // velocity.
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * e;
  float output = target + (change + temp) * e;
  // True when the step passed the target; it then lands exactly there and velocity becomes 0, so
  // there is no overshoot.
  if ((target - current > 0.0F) == (output > target)) {
    output = target;
    velocity = deltaTime > 0.0F ? (output - target) / deltaTime : 0.0F;
  }
  return output;
}

float WrapAngle(float degrees) {
  float d = std::fmod(degrees, 360.0F);
  // 270 becomes -90, and -180 becomes 180 through the next line.
  if (d > 180.0F) d -= 360.0F;
  if (d <= -180.0F) d += 360.0F;
  return d;
}

bool Approximately(float a, float b) {
  // The tolerance grows with the larger magnitude but does not drop below 1e-6: around 1000 it is
  // about 0.001.
  return std::fabs(b - a) < std::max(1e-6F * std::max(std::fabs(a), std::fabs(b)), 1e-6F);
}

}  // namespace engine::math
