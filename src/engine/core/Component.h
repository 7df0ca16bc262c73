#pragma once
// Base class of everything attached to a GameObject.
//
// Hook order for one component: Awake (when its object is first active),
// OnEnable, Start (before the first Update after creation), then every frame
// FixedUpdate (per fixed step), Update and LateUpdate; OnDisable when it or
// its object is deactivated; OnDestroy at the end of the frame it was
// destroyed in (only if Awake ran). Triggers and application notifications
// arrive on the main thread between frames' phases.
//
// The scene calls Update, LateUpdate and FixedUpdate only on components whose
// type overrides them, which it tells when the component is added; an
// override therefore has no base body to call.

#include <cstdint>
#include <type_traits>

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
  Transform& GetTransform() const { return *_transform; }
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

  // The per-frame hooks a component's type overrides, found when it is added.
  enum Hook : std::uint8_t { kUpdate = 1, kLateUpdate = 2, kFixedUpdate = 4, kAllHooks = 7 };
  template <class T>
  static constexpr std::uint8_t HooksOf() {
    // A hook T does not override still names Component's own member; one that T overrides names the
    // overriding class's (or is out of reach, which counts as overridden too).
    constexpr bool update = !requires { requires std::is_same_v<decltype(&T::Update), void (Component::*)()>; };
    constexpr bool late = !requires { requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>; };
    constexpr bool fixed = !requires { requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>; };
    return static_cast<std::uint8_t>((update ? kUpdate : 0) | (late ? kLateUpdate : 0) | (fixed ? kFixedUpdate : 0));
  }

  GameObject* _gameObject = nullptr;
  Transform* _transform = nullptr;  // the owning object's, kept beside it for the per-frame hooks
  std::uint8_t _hooks = kAllHooks;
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
