#pragma once
// The set of trigger overlaps currently entered, keyed by the two colliders'
// record indices. Each step the physics scene hands in the overlaps it found;
// the set answers which pairs were entered and which were left. A pair is only
// "delivered" once its OnTriggerEnter has gone out, so a pair removed before
// that never produces an exit.

#include <cstdint>
#include <vector>

namespace engine::detail {

class TriggerPairSet {
 public:
  /// One overlap: first is the trigger (the lower index when both are triggers).
  struct Pair {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    std::uint64_t Key() const { return MakeKey(first, second); }
  };
  /// A pair that stopped overlapping, and whether its enter had been delivered.
  struct Ended {
    Pair pair;
    bool delivered = false;
  };

  /// Order-independent key of two record indices.
  static std::uint64_t MakeKey(std::uint32_t a, std::uint32_t b) {
    const std::uint64_t lo = a < b ? a : b;
    const std::uint64_t hi = a < b ? b : a;
    return (hi << 32U) | lo;
  }

  /// Replaces the set with current (any order, duplicates allowed); appends new pairs to entered, gone ones to exited.
  void Update(std::vector<Pair>& current, std::vector<Pair>& entered, std::vector<Ended>& exited);
  /// Removes every pair with collider index and appends them to removed.
  void RemoveAllOf(std::uint32_t index, std::vector<Ended>& removed);
  /// Marks the pair as delivered; false when it is no longer in the set (or already delivered).
  bool MarkDelivered(std::uint64_t key);
  /// Number of pairs whose enter was delivered.
  int DeliveredCount() const;
  /// Forgets everything.
  void Clear() { _pairs.clear(); }

 private:
  struct Entry {
    std::uint64_t key = 0;
    Pair pair;
    bool delivered = false;
  };
  std::vector<Entry> _pairs;  // sorted by key
  std::vector<Entry> _next;   // scratch for Update
};

}  // namespace engine::detail
