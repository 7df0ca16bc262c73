/*
 * Stores colour and alpha keys as two independent sorted lists and samples them at a position.
 * Every key set enters through SetKeys, where CopyKeys brings it into the form that EvaluateKeys
 * relies on: non-empty, with times in 0..1 and ascending. Evaluate runs the same search over each
 * list and joins the results.
 */
#include "engine/math/Gradient.h"

#include <algorithm>

namespace engine {

namespace {

float ClampTime(float t) {
  // A NaN fails both comparisons; map it to the start so lookups stay defined.
  if (!(t > 0.0F)) return 0.0F;
  return t < 1.0F ? t : 1.0F;
}

template <class Key>
bool CopyKeys(std::span<const Key> source, std::vector<Key>& target, const Key& fallbackStart,
              const Key& fallbackEnd) {
  // The cut comes before the sort, so of ten keys the first eight as given survive, not the eight
  // earliest.
  const std::size_t count = std::min(source.size(), Gradient::MaxKeys);
  target.assign(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(count));
  if (target.empty()) {
    target = {fallbackStart, fallbackEnd};
  }
  // Clamping must precede sorting: a NaN time would break the comparison's ordering, and times
  // such as -1 and -0.5 become equal and so keep their given order.
  for (Key& key : target) key.time = ClampTime(key.time);
  std::stable_sort(target.begin(), target.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
  return count == source.size();
}

// Shared lookup of both key kinds; Value reads the keyed quantity of one key.
template <class Key, class Value>
auto EvaluateKeys(const std::vector<Key>& keys, float t, GradientMode mode, Value value) {
  if (t <= keys.front().time) return value(keys.front());
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const Key& next = keys[i];
    // Stops at the first key at or after t. With two keys at 0.5, t = 0.5 gives the first and
    // anything just above blends from the second, which makes a hard step.
    if (t > next.time) continue;
    if (mode == GradientMode::Fixed) return value(next);
    const Key& previous = keys[i - 1];
    const float span = next.time - previous.time;
    if (span <= 0.0F) return value(next);
    // For keys at 0.2 and 0.6, t = 0.3 gives f = 0.25.
    const float f = (t - previous.time) / span;
    return value(previous) + (value(next) - value(previous)) * f;
  }
  return value(keys.back());
}

}  // namespace

Gradient::Gradient() {
  SetKeys({}, {});
}

Gradient::Gradient(std::span<const GradientColorKey> colorKeys, std::span<const GradientAlphaKey> alphaKeys,
                   GradientMode mode)
    : _mode(mode) {
  SetKeys(colorKeys, alphaKeys);
}

bool Gradient::SetKeys(std::span<const GradientColorKey> colorKeys, std::span<const GradientAlphaKey> alphaKeys) {
  const bool allColors = CopyKeys(colorKeys, _colorKeys, GradientColorKey{{1.0F, 1.0F, 1.0F}, 0.0F},
                                  GradientColorKey{{1.0F, 1.0F, 1.0F}, 1.0F});
  const bool allAlphas = CopyKeys(alphaKeys, _alphaKeys, GradientAlphaKey{1.0F, 0.0F}, GradientAlphaKey{1.0F, 1.0F});
  // Both results are computed beforehand; joining the calls themselves with && would skip the
  // alpha keys whenever colours were dropped.
  return allColors && allAlphas;
}

glm::vec4 Gradient::Evaluate(float t) const {
  t = ClampTime(t);
  const glm::vec3 rgb = EvaluateKeys(_colorKeys, t, _mode, [](const GradientColorKey& k) { return k.color; });
  const float alpha = EvaluateKeys(_alphaKeys, t, _mode, [](const GradientAlphaKey& k) { return k.alpha; });
  return {rgb, alpha};
}

// Compares the stored keys exactly, after clamping and sorting, so the order in which distinct
// times were given does not matter.
bool Gradient::operator==(const Gradient& other) const {
  const auto sameColor = [](const GradientColorKey& a, const GradientColorKey& b) {
    return a.color == b.color && a.time == b.time;
  };
  const auto sameAlpha = [](const GradientAlphaKey& a, const GradientAlphaKey& b) {
    return a.alpha == b.alpha && a.time == b.time;
  };
  return _mode == other._mode && std::ranges::equal(_colorKeys, other._colorKeys, sameColor) &&
         std::ranges::equal(_alphaKeys, other._alphaKeys, sameAlpha);
}

}  // namespace engine
