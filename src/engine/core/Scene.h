#pragma once
// The one running scene: owns every GameObject, runs component hooks in a
// fixed order each frame and destroys objects at the end of the frame.
// World drives the Run* phases; game code creates, finds and destroys.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  /// Creates an active object, as a root or under parent (local pose identity).
  GameObject& CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);
  /// Destroys obj and its descendants at the end of the frame.
  void Destroy(GameObject& obj);
  /// Destroys one component at the end of the frame.
  void Destroy(Component& component);
  /// Destroys every object not marked don't-destroy-on-load, now.
  void UnloadAll();
  /// Destroys every object, now (used at shutdown).
  void Clear();

  /// First active object with that name, or nullptr.
  GameObject* Find(std::string_view name) const;
  /// Appends the watched transforms that changed since the last call (see Transform::AddWatcher), each
  /// once, to out; the queue starts empty again.
  void TakeChangedTransforms(std::vector<Transform*>& out);

  /// First component of type T on an active object (or any object when includeInactive).
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (Component* c : CandidatesOf<T>()) {
      if (c->IsDestroyPending()) continue;
      if (!includeInactive && !c->GetGameObject().ActiveInHierarchy()) continue;
      if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
  }
  /// Every component of type T (on active objects unless includeInactive).
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : CandidatesOf<T>()) {
      if (c->IsDestroyPending()) continue;
      if (!includeInactive && !c->GetGameObject().ActiveInHierarchy()) continue;
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    return out;
  }
  /// The root objects in sibling order.
  std::vector<GameObject*> RootObjects() const;
  /// Number of objects that exist (including ones pending destruction).
  std::size_t ObjectCount() const { return _objects.size(); }
  /// Number of components that exist.
  std::size_t ComponentCount() const;

  // Frame phases, called by World in this order.
  /// Calls Start on components that have not started and are active and enabled.
  void RunStarts();
  /// Calls FixedUpdate on every started, active and enabled component.
  void RunFixedUpdate();
  /// Calls Update.
  void RunUpdate();
  /// Calls LateUpdate.
  void RunLateUpdate();
  /// Destroys what Destroy marked during the frame.
  void FlushDestroyed();
  /// Tells every active component that the application paused or resumed.
  void BroadcastApplicationPause(bool paused);
  /// Tells every active component that the application gained or lost focus.
  void BroadcastApplicationFocus(bool focused);
  /// Tells every active component that the application is quitting.
  void BroadcastApplicationQuit();

 private:
  friend class GameObject;
  friend class Transform;
  friend class Component;

  // Components of type T (or derived), in registration order. The list is kept per queried type and
  // rebuilt after components were attached or freed, so repeated queries on a settled scene cost a
  // walk over the matching components only.
  template <class T>
  const std::vector<Component*>& CandidatesOf() const {
    TypeIndexEntry& entry = _typeIndex[std::type_index(typeid(T))];
    if (entry.version != _componentsVersion) {
      entry.items.clear();
      for (Component* c : _behaviours) {
        if (c != nullptr && dynamic_cast<T*>(c) != nullptr) entry.items.push_back(c);
      }
      entry.version = _componentsVersion;
    }
    return entry.items;
  }

  std::vector<Transform*>& RootList() { return _roots; }
  void OnComponentAttached(Component& c);
  void OnComponentEnabledChanged(Component& c);
  void OnHierarchyActivityMaybeChanged(GameObject& obj, bool wasActive);
  void RefreshActivity(GameObject& obj, bool parentActive);
  void MarkDestroyPending(GameObject& obj);
  void DestroyNow(GameObject& obj);
  void DestroyComponentNow(Component& c);
  void CompactBehaviours();
  template <class F>
  void ForEachRunnable(const std::vector<Component*>& list, F&& f);

  // Watched transforms that changed; null once destroyed. Declared before the objects, so it outlives them.
  std::vector<Transform*> _changedTransforms;
  std::vector<std::unique_ptr<GameObject>> _objects;
  std::vector<Transform*> _roots;
  std::vector<Component*> _behaviours;  // registration order; null once freed
  // The components that override each frame hook, in registration order; null once freed.
  std::vector<Component*> _updates;
  std::vector<Component*> _lateUpdates;
  std::vector<Component*> _fixedUpdates;
  std::vector<Weak<Component>> _pendingStart;
  std::vector<Weak<GameObject>> _destroyObjects;
  std::vector<Weak<Component>> _destroyComponents;
  bool _behavioursHaveHoles = false;
  struct TypeIndexEntry {
    std::uint64_t version = ~std::uint64_t{0};
    std::vector<Component*> items;
  };
  std::uint64_t _componentsVersion = 0;  // bumped when a component is attached or freed
  mutable std::unordered_map<std::type_index, TypeIndexEntry> _typeIndex;
};

}  // namespace engine
