#pragma once
// Multicast events.
//
// An Event<Args...> holds an ordered list of handlers. A member-function handler
// is identified by (object, member function): subscribing the same pair twice
// adds it twice, and unsubscribing with a fresh handle for the pair removes the
// most recent one. Lambdas subscribe with a token returned by Subscribe.
//
// Raising works on a snapshot: handlers added while a raise runs are not called
// by that raise, and handlers removed while it runs are still called by it
// (the same as an immutable delegate list). Removal takes effect for every
// raise that starts after it. Main thread only.

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

/// Identifies a lambda subscription; returned by Event::Subscribe(function).
struct EventToken {
  std::uint64_t id = 0;
  /// True for a token that names a subscription.
  explicit operator bool() const { return id != 0; }
};

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  /// Subscribes obj.method; identity is the pair (obj, method).
  template <class T>
  void Subscribe(T* obj, void (T::*method)(Args...)) {
    Add(Entry{MakeKey(obj, method), [obj, method](Args... args) { (obj->*method)(args...); }});
  }

  /// Subscribes a free or static function; identity is the function. (A template, so lambdas
  /// pick the token overload below instead of converting to a function pointer.)
  template <class F>
    requires std::is_same_v<F, void (*)(Args...)>
  void Subscribe(F function) {
    Add(Entry{MakeKey(static_cast<const void*>(nullptr), function), [function](Args... args) { function(args...); }});
  }

  /// Removes the most recent subscription of function; no effect if absent.
  template <class F>
    requires std::is_same_v<F, void (*)(Args...)>
  void Unsubscribe(F function) { RemoveLast(MakeKey(static_cast<const void*>(nullptr), function)); }

  /// Subscribes a callable; keep the token to unsubscribe it.
  EventToken Subscribe(Handler handler) {
    Entry entry{};
    entry.key.token = ++_nextToken;
    entry.handler = std::move(handler);
    const EventToken token{entry.key.token};
    Add(std::move(entry));
    return token;
  }

  /// Removes the most recent subscription of obj.method; no effect if absent.
  template <class T>
  void Unsubscribe(T* obj, void (T::*method)(Args...)) {
    RemoveLast(MakeKey(obj, method));
  }

  /// Removes the subscription named by token; no effect if absent.
  void Unsubscribe(EventToken token) {
    if (token) {
      Key key{};
      key.token = token.id;
      RemoveLast(key);
    }
  }

  /// Removes every member-function subscription of obj.
  void UnsubscribeAll(const void* obj) {
    for (auto& e : _entries) {
      if (e->Alive() && e->key.object == obj && obj != nullptr) MarkRemoved(*e);
    }
    Compact();
  }

  /// Removes every subscription.
  void Clear() {
    for (auto& e : _entries) {
      if (e->Alive()) MarkRemoved(*e);
    }
    Compact();
  }

  /// Calls every handler subscribed before this call, in subscription order.
  void Raise(Args... args) {
    if (_entries.empty()) return;
    const std::uint64_t version = _version;
    const std::size_t count = _entries.size();
    ++_raiseDepth;
    for (std::size_t i = 0; i < count; ++i) {
      // Index, not reference: a handler may subscribe and grow the vector.
      // Entries are heap-allocated and only erased outside a raise, so the
      // running handler stays in place even if it subscribes or unsubscribes.
      Entry& e = *_entries[i];
      if (e.VisibleAt(version)) e.handler(args...);
    }
    --_raiseDepth;
    Compact();
  }

  /// Same as Raise.
  void operator()(Args... args) { Raise(args...); }

  /// Number of live subscriptions.
  std::size_t Count() const {
    std::size_t n = 0;
    for (const auto& e : _entries) n += e->Alive() ? 1U : 0U;
    return n;
  }

  /// True when nobody is subscribed.
  bool Empty() const { return Count() == 0; }

 private:
  static constexpr std::uint64_t kAlive = std::numeric_limits<std::uint64_t>::max();

  struct Key {
    const void* object = nullptr;
    unsigned char method[2 * sizeof(void*)] = {};
    std::uint64_t token = 0;
    bool operator==(const Key& o) const {
      return object == o.object && token == o.token && std::memcmp(method, o.method, sizeof(method)) == 0;
    }
  };

  struct Entry {
    Key key;
    Handler handler;
    std::uint64_t added = 0;
    std::uint64_t removed = kAlive;
    bool Alive() const { return removed == kAlive; }
    bool VisibleAt(std::uint64_t v) const { return added <= v && removed > v; }
  };

  template <class T, class M>
  static Key MakeKey(const T* obj, M method) {
    static_assert(sizeof(M) <= sizeof(Key::method), "member pointer too large");
    Key key{};
    key.object = obj;
    std::memcpy(key.method, &method, sizeof(M));
    return key;
  }

  void Add(Entry entry) {
    entry.added = ++_version;
    _entries.push_back(std::make_unique<Entry>(std::move(entry)));
  }

  void MarkRemoved(Entry& e) { e.removed = ++_version; }

  void RemoveLast(const Key& key) {
    for (auto it = _entries.rbegin(); it != _entries.rend(); ++it) {
      if ((*it)->Alive() && (*it)->key == key) {
        MarkRemoved(**it);
        break;
      }
    }
    Compact();
  }

  void Compact() {
    if (_raiseDepth > 0) return;
    std::erase_if(_entries, [](const std::unique_ptr<Entry>& e) { return !e->Alive(); });
  }

  std::vector<std::unique_ptr<Entry>> _entries;
  std::uint64_t _version = 0;
  std::uint64_t _nextToken = 0;
  int _raiseDepth = 0;
};

}  // namespace engine
