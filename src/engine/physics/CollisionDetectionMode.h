#pragma once
// How a dynamic Rigidbody finds its contacts.

#include <cstdint>

namespace engine {

/// Contact detection of a dynamic body; numbered as the usual game engines number them.
enum class CollisionDetectionMode : std::uint8_t {
  /// Contacts at the end of each step only; fast, thin-walled geometry may be passed through.
  Discrete = 0,
  /// A body that moves more than half its thickness in a step is swept, so it stops at what it would pass.
  Continuous = 1,
};

}  // namespace engine
