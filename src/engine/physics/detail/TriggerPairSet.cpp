/*
 * Compares each step's trigger overlaps with the set kept from the step before, by walking two
 * key-sorted lists together. Update reports what entered and left; MarkDelivered later flags an
 * entry, and that flag goes out with the pair when it ends. Every change keeps the list sorted,
 * which the binary search in MarkDelivered needs.
 */
#include "engine/physics/detail/TriggerPairSet.h"

#include <algorithm>

namespace engine::detail {

void TriggerPairSet::Update(std::vector<Pair>& current, std::vector<Pair>& entered, std::vector<Ended>& exited) {
  std::sort(current.begin(), current.end(), [](const Pair& a, const Pair& b) { return a.Key() < b.Key(); });
  current.erase(
      std::unique(current.begin(), current.end(), [](const Pair& a, const Pair& b) { return a.Key() == b.Key(); }),
      current.end());
  _next.clear();
  _next.reserve(current.size());
  std::size_t old = 0;
  for (const Pair& p : current) {
    const std::uint64_t key = p.Key();
    // Old keys below the current one cannot turn up later in sorted input, so they ended: old 3,
    // 5, 9 against current 5, 7 exits 3, keeps 5, enters 7, then the tail loop exits 9.
    while (old < _pairs.size() && _pairs[old].key < key) {
      exited.push_back(Ended{_pairs[old].pair, _pairs[old].delivered});
      ++old;
    }
    if (old < _pairs.size() && _pairs[old].key == key) {
      // Copies the old entry rather than p, so its delivered flag survives.
      _next.push_back(_pairs[old]);
      ++old;
    } else {
      _next.push_back(Entry{key, p, false});
      entered.push_back(p);
    }
  }
  for (; old < _pairs.size(); ++old) exited.push_back(Ended{_pairs[old].pair, _pairs[old].delivered});
  _pairs.swap(_next);
}

void TriggerPairSet::RemoveAllOf(std::uint32_t index, std::vector<Ended>& removed) {
  auto it = std::remove_if(_pairs.begin(), _pairs.end(), [&](const Entry& e) {
    if (e.pair.first != index && e.pair.second != index) return false;
    removed.push_back(Ended{e.pair, e.delivered});
    return true;
  });
  _pairs.erase(it, _pairs.end());
}

bool TriggerPairSet::MarkDelivered(std::uint64_t key) {
  auto it =
      std::lower_bound(_pairs.begin(), _pairs.end(), key, [](const Entry& e, std::uint64_t k) { return e.key < k; });
  if (it == _pairs.end() || it->key != key || it->delivered) return false;
  it->delivered = true;
  return true;
}

int TriggerPairSet::DeliveredCount() const {
  return static_cast<int>(std::count_if(_pairs.begin(), _pairs.end(), [](const Entry& e) { return e.delivered; }));
}

}  // namespace engine::detail
