#pragma once
// Base of scene objects and components, and a weak reference to them.
//
// Every Object carries a lifetime token. Weak<T> resolves to null once the
// object is really destroyed (at the end of the frame in which Destroy was
// called), so code that keeps a reference into the scene can ask whether it
// is still there, without owning it.

#include <memory>
#include <string>

namespace engine {

class Object {
 public:
  Object() : _life(std::make_shared<char>(0)) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// True once Destroy has been called on this object (it still exists until the end of the frame).
  bool IsDestroyPending() const { return _destroyPending; }
  /// Token that expires when this object is freed.
  std::weak_ptr<const void> LifetimeToken() const { return _life; }

 protected:
  bool _destroyPending = false;

 private:
  std::shared_ptr<char> _life;
};

/// A non-owning reference to an Object that reads null once the object is freed.
template <class T>
class Weak {
 public:
  Weak() = default;
  /// Refers to obj (or to nothing for nullptr).
  Weak(T* obj) : _ptr(obj) {  // NOLINT(google-explicit-constructor)
    if (obj != nullptr) _life = obj->LifetimeToken();
  }
  /// The object, or nullptr once it has been freed.
  T* Get() const { return (_ptr != nullptr && !_life.expired()) ? _ptr : nullptr; }
  /// The object if it exists and has not been asked to be destroyed.
  T* GetLive() const {
    T* p = Get();
    return (p != nullptr && !p->IsDestroyPending()) ? p : nullptr;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const T* other) const { return Get() == other; }
  /// Forgets the reference.
  void Reset() {
    _ptr = nullptr;
    _life.reset();
  }

 private:
  T* _ptr = nullptr;
  std::weak_ptr<const void> _life;
};

}  // namespace engine
