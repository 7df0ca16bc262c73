#pragma once
// A named node of the scene: a Transform plus owned components.
// Created and destroyed through Scene; the scene owns every GameObject.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject() override;

  /// The object's name.
  const std::string& Name() const { return _name; }
  /// Renames the object.
  void SetName(std::string name) { _name = std::move(name); }
  /// The object's tag ("Untagged" by default).
  const std::string& Tag() const { return _tag; }
  /// Sets the tag.
  void SetTag(std::string tag) { _tag = std::move(tag); }
  /// True when the tag equals tag.
  bool CompareTag(std::string_view tag) const { return _tag == tag; }
  /// Physics and rendering layer, 0…31.
  int Layer() const { return _layer; }
  /// Sets the layer (clamped to 0…31).
  void SetLayer(int layer) {
    _layer = layer < 0 ? 0 : (layer > 31 ? 31 : layer);
    _transform.NoteChange();
  }

  /// The transform of this object.
  Transform& GetTransform() { return _transform; }
  const Transform& GetTransform() const { return _transform; }
  /// The scene that owns this object.
  Scene& GetScene() const { return *_scene; }

  /// This object's own active flag.
  bool ActiveSelf() const { return _activeSelf; }
  /// True when this object and all its parents are active.
  bool ActiveInHierarchy() const { return _activeInHierarchy; }
  /// Activates or deactivates the object (OnEnable/OnDisable follow through the hierarchy).
  void SetActive(bool active);

  /// Marks the root of this object to survive Scene::UnloadAll.
  void MarkDontDestroyOnLoad();
  /// True when the root of this object survives Scene::UnloadAll.
  bool IsDontDestroyOnLoad() const;

  /// Constructs and attaches a component; Awake and OnEnable run now if the object is active.
  template <class T, class... A>
  T& AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "T must derive from engine::Component");
    auto component = std::make_unique<T>(std::forward<A>(args)...);
    component->_hooks = Component::HooksOf<T>();
    T& ref = *component;
    Attach(std::move(component));
    return ref;
  }

  /// First component of type T (including disabled ones), or nullptr.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : _components) {
      if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->IsDestroyPending()) return t;
    }
    return nullptr;
  }
  /// All components of type T on this object.
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : _components) {
      if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->IsDestroyPending()) out.push_back(t);
    }
    return out;
  }
  /// First T on this object or its descendants (depth first); inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !_activeInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const Transform* child : _transform.Children()) {
      if (T* t = child->GetGameObject().GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  /// Every T on this object and its descendants (depth first).
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  /// First T on this object or its ancestors.
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &_transform; t != nullptr; t = t->Parent()) {
      if (T* c = t->GetGameObject().GetComponent<T>()) return c;
    }
    return nullptr;
  }

  /// Every component, in the order they were added.
  const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy) return;
    for (const auto& c : _components) {
      if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->IsDestroyPending()) out.push_back(t);
    }
    for (const Transform* child : _transform.Children()) {
      child->GetGameObject().CollectInChildren(out, includeInactive);
    }
  }

  void Attach(std::unique_ptr<Component> component);

  Scene* _scene;
  std::string _name;
  std::string _tag = "Untagged";
  Transform _transform;
  std::vector<std::unique_ptr<Component>> _components;
  int _layer = 0;
  bool _activeSelf = true;
  bool _activeInHierarchy = true;
  bool _dontDestroyOnLoad = false;
};

template <class T>
T* Component::GetComponent() const {
  return _gameObject->GetComponent<T>();
}

}  // namespace engine
