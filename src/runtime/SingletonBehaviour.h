#pragma once
// Base of scene components that exist once, reachable through Instance().
//
// The first read of Instance() (or the creation of the first copy, whichever
// comes first) finds the active component of type T in the scene, stores it
// and runs its OnAwake — exactly once per instance. A second copy created
// while the first lives destroys its own scene object at creation.

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace ZelkorUtils {

template <class T>
class SingletonBehaviour : public engine::Component {
 public:
  /// The single instance, searched for in the scene when none is stored; nullptr when there is none.
  static T* Instance() {
    T* stored = _instance.Get();
    if (stored == nullptr) {
      stored = Search();
      _instance = stored;
      if (stored != nullptr) {
        static_cast<SingletonBehaviour*>(stored)->OnAwake();
      } else {
        ReportMissing();
      }
    }
    return stored;
  }
  /// Replaces the stored instance.
  static void SetInstance(T* instance) { _instance = instance; }

 protected:
  /// The derived component's own start-up; runs once for the instance that becomes the singleton.
  virtual void OnAwake() = 0;

  void Awake() final {
    T* instance = Instance();
    if (instance == nullptr) {
      instance = Search();
      if (instance != nullptr) {
        _instance = instance;
        static_cast<SingletonBehaviour*>(instance)->OnAwake();
      } else {
        ReportMissing();
      }
      return;
    }
    if (instance != static_cast<T*>(this)) GetScene().Destroy(GetGameObject());
  }

 private:
  static T* Search() {
    engine::World* world = engine::World::TryCurrent();
    return world == nullptr ? nullptr : world->GetScene().template FindObjectOfType<T>();
  }

  static void ReportMissing() {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), &std::free);
    const std::string typeName = status == 0 && name ? name.get() : typeid(T).name();
    engine::Log::Error("An instance of " + typeName + " is needed in the scene, but there is none.");
  }

  static inline engine::Weak<T> _instance;
};

}  // namespace ZelkorUtils
