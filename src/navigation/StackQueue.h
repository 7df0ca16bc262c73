#pragma once
// A waiting line that is both a stack and a queue: Push and Pop work at the
// front, Enqueue appends at the back, so pushed elements come out before
// enqueued ones (the most recent push first) and enqueued ones come out in
// arrival order. A doubly linked list underneath. Main thread only.

#include <algorithm>
#include <cstddef>
#include <list>
#include <optional>
#include <utility>

namespace ZelkorNavigation {

template <class T>
class StackQueue {
 public:
  using const_iterator = typename std::list<T>::const_iterator;

  /// An empty line.
  StackQueue() = default;
  /// A line holding the elements of [first, last) in order.
  template <class It>
  StackQueue(It first, It last) : _list(first, last) {}

  /// Inserts at the front.
  void Push(T item) { _list.push_front(std::move(item)); }
  /// Inserts at the back.
  void Enqueue(T item) { _list.push_back(std::move(item)); }
  /// Removes and returns the front element; none when empty.
  std::optional<T> Pop() {
    if (_list.empty()) return std::nullopt;
    std::optional<T> item(std::move(_list.front()));
    _list.pop_front();
    return item;
  }
  /// Removes and returns the back element; none when empty.
  std::optional<T> Dequeue() {
    if (_list.empty()) return std::nullopt;
    std::optional<T> item(std::move(_list.back()));
    _list.pop_back();
    return item;
  }
  /// The front element, or nullptr when empty; valid until the line changes.
  const T* PeekStack() const { return _list.empty() ? nullptr : &_list.front(); }
  /// The back element, or nullptr when empty; valid until the line changes.
  const T* PeekQueue() const { return _list.empty() ? nullptr : &_list.back(); }
  /// Number of elements.
  std::size_t Count() const { return _list.size(); }
  /// Drops every element.
  void Clear() { _list.clear(); }
  /// True when an element equal to item (by T's operator==) waits.
  bool CheckIfExists(const T& item) const { return std::find(_list.begin(), _list.end(), item) != _list.end(); }

  /// Front to back.
  const_iterator begin() const { return _list.begin(); }
  const_iterator end() const { return _list.end(); }

 private:
  std::list<T> _list;
};

}  // namespace ZelkorNavigation
