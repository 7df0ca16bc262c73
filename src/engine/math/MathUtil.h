#pragma once
// Game-engine style helpers over glm: Euler angles in degrees (applied z, x, y,
// y up, +z forward, left-handed conventions of the usual game engines), signed
// angles, look rotations, move-towards and damping.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::math {

/// Degrees to radians.
constexpr float Deg2Rad = 0.0174532924F;
/// Radians to degrees.
constexpr float Rad2Deg = 57.29578F;
/// Tolerance used by approximate comparisons.
constexpr float Epsilon = 1e-5F;

/// Rotation from Euler degrees, applied about z, then x, then y.
glm::quat Euler(const glm::vec3& degrees);
/// Rotation from Euler degrees.
inline glm::quat Euler(float x, float y, float z) { return Euler(glm::vec3(x, y, z)); }
/// Euler degrees of q in [0, 360), the inverse of Euler.
glm::vec3 EulerAngles(const glm::quat& q);
/// Rotation by angle degrees about axis.
glm::quat AngleAxis(float degrees, const glm::vec3& axis);
/// Rotation whose +z looks along forward and whose +y is as close to up as possible; identity for zero forward.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));
/// Rotation that turns direction from onto direction to.
glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to);
/// Angle between two rotations in degrees.
float Angle(const glm::quat& a, const glm::quat& b);
/// Unsigned angle between two vectors in degrees [0, 180].
float Angle(const glm::vec3& from, const glm::vec3& to);
/// Signed angle from from to to about axis in degrees [-180, 180].
float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis);
/// Spherical interpolation with t clamped to [0, 1].
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);
/// Rotates from towards to by at most maxDegrees.
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);
/// Moves current towards target by at most maxDelta.
float MoveTowards(float current, float target, float maxDelta);
/// Moves current towards target by at most maxDistance.
glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance);
/// Linear interpolation with t clamped to [0, 1].
float Lerp(float a, float b, float t);
/// Linear interpolation with t clamped to [0, 1].
glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t);
/// Position of value between a and b as 0…1 (clamped; 0 when a == b).
float InverseLerp(float a, float b, float value);
/// Clamps to [0, 1].
float Clamp01(float v);
/// v projected onto the plane with the given normal.
glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& normal);
/// v projected onto the direction onNormal.
glm::vec3 Project(const glm::vec3& v, const glm::vec3& onNormal);
/// v with its length limited to maxLength.
glm::vec3 ClampMagnitude(const glm::vec3& v, float maxLength);
/// Normalised v, or zero for a (near) zero vector.
glm::vec3 SafeNormalize(const glm::vec3& v);
/// Critically damped smoothing towards target; velocity is kept between calls. Times in seconds.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
/// Wraps an angle in degrees into (-180, 180].
float WrapAngle(float degrees);
/// True when a and b differ by less than a relative tolerance.
bool Approximately(float a, float b);

}  // namespace engine::math
