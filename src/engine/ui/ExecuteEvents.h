#pragma once
// Delivering a callback of a handler interface (EventInterfaces.h) to an
// object's components, directly or up its hierarchy. Only active and enabled
// components receive callbacks; a handler may deactivate or destroy objects
// while it runs.

#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

class ExecuteEvents {
 public:
  /// True when obj has an active, enabled component implementing H.
  template <class H>
  static bool CanHandle(const GameObject& obj) {
    if (!obj.ActiveInHierarchy()) return false;
    for (const auto& c : obj.Components()) {
      if (!c->IsDestroyPending() && c->Enabled() && dynamic_cast<H*>(c.get()) != nullptr) return true;
    }
    return false;
  }

  /// Calls call(H&) on every active, enabled H of obj (null: nothing); true when one was called.
  template <class H, class F>
  static bool Execute(GameObject* obj, F&& call) {
    if (obj == nullptr || !obj->ActiveInHierarchy()) return false;
    // Snapshot first: a handler may add or remove components while the others wait.
    std::vector<Weak<Component>> targets;
    for (const auto& c : obj->Components()) {
      if (dynamic_cast<H*>(c.get()) != nullptr) targets.emplace_back(c.get());
    }
    bool called = false;
    for (const Weak<Component>& target : targets) {
      Component* c = target.GetLive();
      if (c == nullptr || !c->IsActiveAndEnabled()) continue;
      call(*dynamic_cast<H*>(c));
      called = true;
    }
    return called;
  }

  /// The nearest object at or above obj that can handle H, or null.
  template <class H>
  static GameObject* GetEventHandler(GameObject* obj) {
    for (Transform* t = obj != nullptr ? &obj->GetTransform() : nullptr; t != nullptr; t = t->Parent()) {
      if (CanHandle<H>(t->GetGameObject())) return &t->GetGameObject();
    }
    return nullptr;
  }

  /// Executes on the nearest object at or above obj that can handle H; returns that object or null.
  template <class H, class F>
  static GameObject* ExecuteHierarchy(GameObject* obj, F&& call) {
    GameObject* handler = GetEventHandler<H>(obj);
    if (handler != nullptr) Execute<H>(handler, call);
    return handler;
  }
};

}  // namespace engine
