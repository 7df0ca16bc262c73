#include "game/tools/detail/Pow10.h"

#include <cmath>

namespace Mirevo::FloatingPoint::detail {

Pow10Tables BuildPow10Tables() {
  Pow10Tables t;
  for (int k = Pow10Lowest; k <= Pow10Highest; ++k) {
    const auto i = static_cast<std::size_t>(k - Pow10Lowest);
    t.doubles[i] = std::pow(10.0, k);
    // Past the float range the engine's power gives infinity; say so instead of casting.
    t.floats[i] = t.doubles[i] > static_cast<double>(std::numeric_limits<float>::max())
                      ? std::numeric_limits<float>::infinity()
                      : static_cast<float>(t.doubles[i]);
  }
  return t;
}

}  // namespace Mirevo::FloatingPoint::detail
