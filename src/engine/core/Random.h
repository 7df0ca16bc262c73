#pragma once
// Seedable random source with the engine's range conventions:
// integer ranges exclude the maximum, float ranges include both ends.

#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  /// Creates a source seeded with seed.
  explicit Random(std::uint64_t seed = 0x5eed) : _engine(seed) {}

  /// Reseeds the source.
  void Seed(std::uint64_t seed) { _engine.seed(seed); }

  /// Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  /// Float in [minInclusive, maxInclusive] (the bounds may be given in either order).
  float Range(float minInclusive, float maxInclusive);
  /// Float in [0, 1].
  float Value() { return Range(0.0F, 1.0F); }
  /// The underlying generator, for std distributions.
  std::mt19937_64& Engine() { return _engine; }

 private:
  std::mt19937_64 _engine;
};

}  // namespace engine
