#pragma once
// How Rigidbody::AddForce and AddTorque read their vector.

#include <cstdint>

namespace engine {

/// How a force or torque vector is applied; numbered as the usual game engines number them.
enum class ForceMode : std::uint8_t {
  /// Continuous force in newtons (torque in N·m), integrated over the next fixed step, divided by mass.
  Force = 0,
  /// Instant impulse in N·s (angular: N·m·s), divided by mass (inertia).
  Impulse = 1,
  /// Instant change of velocity in m/s (angular: rad/s); mass is ignored.
  VelocityChange = 2,
  /// Continuous acceleration in m/s² (angular: rad/s²), integrated over the next fixed step; mass is ignored.
  Acceleration = 5,
};

}  // namespace engine
