/*
 * Maps raw draws from the class's single generator onto caller-given integer and float ranges.
 */
#include "engine/core/Random.h"

namespace engine {

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // The distribution includes both of its bounds, so Range(0, 3) asks it for 0 to 2.
  std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
  return dist(_engine);
}

float Random::Range(float minInclusive, float maxInclusive) {
  if (maxInclusive < minInclusive) std::swap(minInclusive, maxInclusive);
  // 24 random bits map exactly onto [0, 1] with both ends reachable.
  const auto bits = static_cast<std::uint32_t>(_engine() >> 40U);
  const float unit = static_cast<float>(bits) / static_cast<float>((1U << 24U) - 1U);
  return minInclusive + (maxInclusive - minInclusive) * unit;
}

}  // namespace engine
