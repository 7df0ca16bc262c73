#pragma once
// A keyframed ease curve: cubic Hermite segments between keys, each key with
// its own in and out slope, flat outside the first and last key. Used as a
// custom ease where no built-in Ease fits. A plain value; any thread.

#include <initializer_list>
#include <vector>

namespace engine {

/// One key of an EaseCurve: value at time, with the slope arriving (in) and leaving (out) in value per time unit.
struct EaseKey {
  float time = 0.0F;
  float value = 0.0F;
  float inTangent = 0.0F;
  float outTangent = 0.0F;
};

class EaseCurve {
 public:
  /// An empty curve; it evaluates as the identity (linear ease).
  EaseCurve() = default;
  /// A curve of the given keys, in any order (sorted by time; a later key at an equal time replaces the earlier).
  EaseCurve(std::initializer_list<EaseKey> keys);

  /// Straight line from (0, 0) to (1, 1).
  static EaseCurve Linear();
  /// S-curve from (0, 0) to (1, 1) with flat ends.
  static EaseCurve EaseInOut();

  /// Adds a key, keeping keys sorted by time; replaces a key at exactly the same time.
  void AddKey(const EaseKey& key);
  /// Value at time: Hermite between the surrounding keys, the first/last value outside them, identity when empty.
  float Evaluate(float time) const;
  /// The keys, sorted by time.
  const std::vector<EaseKey>& Keys() const { return _keys; }

 private:
  std::vector<EaseKey> _keys;
};

}  // namespace engine
