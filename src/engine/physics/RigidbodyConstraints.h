#pragma once
// Per-axis freezes of a Rigidbody's motion, as combinable flags. Axes are world axes.

#include <cstdint>

namespace engine {

/// Axes along which a body may not move, or about which it may not turn (world axes).
enum class RigidbodyConstraints : std::uint32_t {
  None = 0,
  FreezePositionX = 1U << 1U,
  FreezePositionY = 1U << 2U,
  FreezePositionZ = 1U << 3U,
  FreezeRotationX = 1U << 4U,
  FreezeRotationY = 1U << 5U,
  FreezeRotationZ = 1U << 6U,
  /// All three position axes.
  FreezePosition = (1U << 1U) | (1U << 2U) | (1U << 3U),
  /// All three rotation axes.
  FreezeRotation = (1U << 4U) | (1U << 5U) | (1U << 6U),
  /// Position and rotation.
  FreezeAll = FreezePosition | FreezeRotation,
};

/// Union of two sets of freezes.
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
/// Intersection of two sets of freezes.
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
/// Every freeze not in a.
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return static_cast<RigidbodyConstraints>(~static_cast<std::uint32_t>(a) &
                                           static_cast<std::uint32_t>(RigidbodyConstraints::FreezeAll));
}
/// True when every flag of flags is set in value.
constexpr bool HasAll(RigidbodyConstraints value, RigidbodyConstraints flags) { return (value & flags) == flags; }

}  // namespace engine
