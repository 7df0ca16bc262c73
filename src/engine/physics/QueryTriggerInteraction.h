#pragma once
// Whether a scene query (ray, cast, overlap) reports trigger colliders.

#include <cstdint>

namespace engine {

/// Trigger handling of a scene query; queries ignore triggers unless asked.
enum class QueryTriggerInteraction : std::uint8_t {
  /// Trigger colliders are invisible to the query.
  Ignore = 1,
  /// Trigger colliders are hit like solid ones.
  Collide = 2,
};

}  // namespace engine
