#pragma once
// Base class of everything attached to a GameObject.
//
// Hook order for one component: Awake (when its object is first active),
// OnEnable, Start (before the first Update after creation), then every frame
// FixedUpdate (per fixed step), Update and LateUpdate; OnDisable when it or
// its object is deactivated; OnDestroy at the end of the frame it was
// destroyed in (only if Awake ran). Triggers and application notifications
// arrive on the main thread between frames' phases.

#include <cstdint>

#include "engine/core/Object.h"

namespace engine {

class Collider;
class GameObject;
class Scene;
class Transform;

class Component : public Object {
 public:
  ~Component() override = default;

  /// The object this component is attached to; valid for the component's lifetime.
  GameObject& GetGameObject() const { return *_gameObject; }
  /// The transform of the owning object.
  Transform& GetTransform() const;
  /// The scene of the owning object.
  Scene& GetScene() const;

  /// The enabled flag of this component.
  bool Enabled() const { return _enabled; }
  /// Enables or disables the component (OnEnable/OnDisable follow when its object is active).
  void SetEnabled(bool enabled);
  /// True when enabled and its object is active in the hierarchy.
  bool IsActiveAndEnabled() const;

  /// First component of type T on the same object, or nullptr.
  template <class T>
  T* GetComponent() const;

 protected:
  Component() = default;

  /// Called once, when the owning object is first active.
  virtual void Awake() {}
  /// Called when the component becomes active and enabled.
  virtual void OnEnable() {}
  /// Called once before the first Update.
  virtual void Start() {}
  /// Called every frame while active and enabled.
  virtual void Update() {}
  /// Called every frame after all Updates.
  virtual void LateUpdate() {}
  /// Called every fixed physics step.
  virtual void FixedUpdate() {}
  /// Called when the component stops being active and enabled.
  virtual void OnDisable() {}
  /// Called when the component is destroyed (if Awake ran).
  virtual void OnDestroy() {}
  /// Called when another collider starts overlapping a trigger of this object (or this object's collider enters one).
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  /// Called when that overlap ends.
  virtual void OnTriggerExit(Collider& /*other*/) {}
  /// Called when the application is paused (true) or resumed (false).
  virtual void OnApplicationPause(bool /*paused*/) {}
  /// Called when the application gains (true) or loses (false) focus.
  virtual void OnApplicationFocus(bool /*focused*/) {}
  /// Called once before the application quits.
  virtual void OnApplicationQuit() {}

 private:
  friend class GameObject;
  friend class Scene;
  friend class ComponentHooks;

  GameObject* _gameObject = nullptr;
  bool _enabled = true;
  bool _awoken = false;
  bool _started = false;
  bool _enabledCalled = false;  // OnEnable delivered and not yet matched by OnDisable
};

/// Gives engine systems (physics, UI) access to the protected hooks.
class ComponentHooks {
 public:
  static void TriggerEnter(Component& c, Collider& other) { c.OnTriggerEnter(other); }
  static void TriggerExit(Component& c, Collider& other) { c.OnTriggerExit(other); }
};

}  // namespace engine

// Component::GetComponent is defined after GameObject.
#include "engine/core/GameObject.h"
