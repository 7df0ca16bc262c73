/*
 * Keeps keys sorted by unique time and blends the two around a given time. AddKey maintains the
 * order that Evaluate's binary search needs and the distinct times that keep its divisor above
 * zero.
 */
#include "engine/tween/EaseCurve.h"

#include <algorithm>

namespace engine {

EaseCurve::EaseCurve(std::initializer_list<EaseKey> keys) {
  for (const EaseKey& key : keys) AddKey(key);
}

EaseCurve EaseCurve::Linear() { return EaseCurve{{0.0F, 0.0F, 1.0F, 1.0F}, {1.0F, 1.0F, 1.0F, 1.0F}}; }

EaseCurve EaseCurve::EaseInOut() { return EaseCurve{{0.0F, 0.0F, 0.0F, 0.0F}, {1.0F, 1.0F, 0.0F, 0.0F}}; }

void EaseCurve::AddKey(const EaseKey& key) {
  auto it = std::lower_bound(_keys.begin(), _keys.end(), key.time,
                             [](const EaseKey& k, float time) { return k.time < time; });
  if (it != _keys.end() && it->time == key.time) {
    *it = key;
  } else {
    _keys.insert(it, key);
  }
}

float EaseCurve::Evaluate(float time) const {
  if (_keys.empty()) return time;
  // Written as a negation so that NaN also yields the first value.
  if (!(time > _keys.front().time)) return _keys.front().value;
  if (time >= _keys.back().time) return _keys.back().value;

  // The early returns leave time strictly inside the keys, so next has a predecessor and is not
  // end().
  const auto next = std::upper_bound(_keys.begin(), _keys.end(), time,
                                     [](float t, const EaseKey& k) { return t < k.time; });
  const EaseKey& a = *(next - 1);
  const EaseKey& b = *next;
  const float span = b.time - a.time;
  const float s = (time - a.time) / span;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2.0F * s3 - 3.0F * s2 + 1.0F;
  const float h10 = s3 - 2.0F * s2 + s;
  const float h01 = -2.0F * s3 + 3.0F * s2;
  const float h11 = s3 - s2;
  // Slopes are per time unit while s runs from 0 to 1, hence the factor span. EaseInOut at 0.25
  // gives h01 = 0.15625.
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace engine
