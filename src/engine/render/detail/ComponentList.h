#pragma once
// An unordered list of registered components with O(1) add and remove: each
// component keeps its own slot index, which the list updates when it moves
// the last entry into a freed slot.

#include <cstddef>
#include <vector>

namespace engine::detail {

template <class T>
class ComponentList {
 public:
  void Add(T& item, int& slot) {
    if (slot >= 0) return;
    slot = static_cast<int>(_items.size());
    _items.push_back(&item);
    _slots.push_back(&slot);
  }

  void Remove(int& slot) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= _items.size()) return;
    const auto i = static_cast<std::size_t>(slot);
    _items[i] = _items.back();
    _slots[i] = _slots.back();
    *_slots[i] = slot;
    _items.pop_back();
    _slots.pop_back();
    slot = -1;
  }

  const std::vector<T*>& Items() const { return _items; }

 private:
  std::vector<T*> _items;
  std::vector<int*> _slots;
};

}  // namespace engine::detail
