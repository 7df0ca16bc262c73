/*
 * Runs the life cycle of game objects and their components. The scene owns the objects, each
 * object owns its components, and the scene's behaviour and update lists hold plain pointers to
 * them. An attached component gets Awake and OnEnable at once if its object is active, then waits
 * in a queue until RunStarts calls Start; only after that do the update phases and broadcasts
 * reach it. Destroy merely marks and queues, and FlushDestroyed later runs the last hooks and
 * frees the memory.
 */
#include "engine/core/Scene.h"

#include <algorithm>

namespace engine {

// --- Component and GameObject members that need the scene -------------------

Scene& Component::GetScene() const { return _gameObject->GetScene(); }

void Component::SetEnabled(bool enabled) {
  if (_enabled == enabled) return;
  // Stored before the call, since the scene reads the new value to choose between OnEnable and
  // OnDisable.
  _enabled = enabled;
  _gameObject->GetScene().OnComponentEnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const { return _enabled && _gameObject->ActiveInHierarchy(); }

GameObject::GameObject(Scene& scene, std::string name)
    : _scene(&scene), _name(std::move(name)), _transform(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
  if (_activeSelf == active) return;
  _activeSelf = active;
  const bool parentActive =
      _transform.Parent() == nullptr || _transform.Parent()->GetGameObject().ActiveInHierarchy();
  // Under an inactive parent the object stays inactive even with its own flag set: false && true
  // is false, so no hook runs.
  _scene->RefreshActivity(*this, parentActive);
}

// The flag lives on the root, so marking any child keeps the whole tree through UnloadAll.
void GameObject::MarkDontDestroyOnLoad() { _transform.Root().GetGameObject()._dontDestroyOnLoad = true; }

bool GameObject::IsDontDestroyOnLoad() const {
  return const_cast<Transform&>(_transform).Root().GetGameObject()._dontDestroyOnLoad;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  // The back pointers must be set before the scene is told, because that call may run Awake, which
  // can use them.
  c._gameObject = this;
  c._transform = &_transform;
  _components.push_back(std::move(component));
  _scene->OnComponentAttached(c);
}

// --- Scene -----------------------------------------------------------------

Scene::Scene() = default;

Scene::~Scene() { Clear(); }

GameObject& Scene::CreateGameObject(std::string name, Transform* parent) {
  _objects.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject& obj = *_objects.back();
  _roots.push_back(&obj.GetTransform());
  if (parent != nullptr) obj.GetTransform().SetParent(parent, false);
  return obj;
}

void Scene::TakeChangedTransforms(std::vector<Transform*>& out) {
  for (Transform* t : _changedTransforms) {
    if (t == nullptr) continue;
    t->_changeQueued = false;
    t->NoteObserved();  // out of the queue: the next move must queue it again
    out.push_back(t);
  }
  _changedTransforms.clear();
}

void Scene::OnComponentAttached(Component& c) {
  _behaviours.push_back(&c);
  if ((c._hooks & Component::kUpdate) != 0) _updates.push_back(&c);
  if ((c._hooks & Component::kLateUpdate) != 0) _lateUpdates.push_back(&c);
  if ((c._hooks & Component::kFixedUpdate) != 0) _fixedUpdates.push_back(&c);
  ++_componentsVersion;
  GameObject& obj = c.GetGameObject();
  // On an inactive object Awake is put off until RefreshActivity finds the object active.
  if (!obj.ActiveInHierarchy()) return;
  c._awoken = true;
  c.Awake();
  // Awake may have disabled or destroyed the component, deactivated the object or already
  // triggered OnEnable, so everything is checked again.
  if (c._enabled && !c._destroyPending && !c._enabledCalled && obj.ActiveInHierarchy()) {
    c._enabledCalled = true;
    c.OnEnable();
  }
  // Queued even when disabled: RunStarts drops such an entry and enabling the component queues it
  // again. Duplicates are harmless because RunStarts skips started components.
  _pendingStart.emplace_back(&c);
}

void Scene::OnComponentEnabledChanged(Component& c) {
  GameObject& obj = c.GetGameObject();
  if (!obj.ActiveInHierarchy() || c._destroyPending) return;
  if (c._enabled && !c._enabledCalled) {
    // Set before the hook, so that a nested enable change inside OnEnable sees the right state and
    // does not call it twice.
    c._enabledCalled = true;
    c.OnEnable();
    if (!c._started) _pendingStart.emplace_back(&c);
  } else if (!c._enabled && c._enabledCalled) {
    c._enabledCalled = false;
    c.OnDisable();
  }
}

void Scene::OnHierarchyActivityMaybeChanged(GameObject& obj, bool wasActive) {
  Transform* parent = obj.GetTransform().Parent();
  const bool parentActive = parent == nullptr || parent->GetGameObject().ActiveInHierarchy();
  // Example: an active root with its own flag set moves under an inactive parent. The new value is
  // false, wasActive is true, so the subtree is refreshed.
  if ((parentActive && obj.ActiveSelf()) != wasActive) RefreshActivity(obj, parentActive);
}

void Scene::RefreshActivity(GameObject& obj, bool parentActive) {
  const bool active = parentActive && obj._activeSelf;
  if (active != obj._activeInHierarchy) {
    // Updated before the hooks run, so they see the object's new state.
    obj._activeInHierarchy = active;
    // Index loop: hooks may add components to this object.
    for (std::size_t i = 0; i < obj._components.size(); ++i) {
      Component& c = *obj._components[i];
      if (c._destroyPending) continue;
      if (active) {
        if (!c._awoken) {
          c._awoken = true;
          c.Awake();
        }
        if (c._enabled && !c._enabledCalled && obj._activeInHierarchy) {
          c._enabledCalled = true;
          c.OnEnable();
          if (!c._started) _pendingStart.emplace_back(&c);
        }
      } else if (c._enabledCalled) {
        c._enabledCalled = false;
        c.OnDisable();
      }
    }
  }
  // A copy, because hooks run in the recursion may change the child list.
  const std::vector<Transform*> children = obj.GetTransform().Children();
  for (Transform* child : children) {
    GameObject& childObj = child->GetGameObject();
    // Descends only where the stored state is out of date. A child switched off by its own flag is
    // false before and after, so its subtree is skipped.
    if (childObj._activeInHierarchy != (obj._activeInHierarchy && childObj._activeSelf)) {
      RefreshActivity(childObj, obj._activeInHierarchy);
    }
  }
}

void Scene::Destroy(GameObject& obj) {
  if (obj._destroyPending) return;
  MarkDestroyPending(obj);
  // Only the top object is queued; DestroyNow reaches the marked children by recursion.
  _destroyObjects.emplace_back(&obj);
}

void Scene::MarkDestroyPending(GameObject& obj) {
  obj._destroyPending = true;
  for (auto& c : obj._components) c->_destroyPending = true;
  for (Transform* child : obj.GetTransform().Children()) MarkDestroyPending(child->GetGameObject());
}

void Scene::Destroy(Component& component) {
  if (component._destroyPending) return;
  component._destroyPending = true;
  _destroyComponents.emplace_back(&component);
}

void Scene::DestroyComponentNow(Component& c) {
  if (c._enabledCalled) {
    c._enabledCalled = false;
    c.OnDisable();
  }
  // A component that never woke gets no OnDestroy.
  if (c._awoken) c.OnDestroy();
  // List entries are set to null rather than erased, so the other entries keep their indices until
  // CompactBehaviours runs.
  auto it = std::find(_behaviours.begin(), _behaviours.end(), &c);
  if (it != _behaviours.end()) {
    *it = nullptr;
    _behavioursHaveHoles = true;
    ++_componentsVersion;
  }
  auto forget = [&c](std::vector<Component*>& list, std::uint8_t hook) {
    if ((c._hooks & hook) == 0) return;
    if (auto at = std::find(list.begin(), list.end(), &c); at != list.end()) *at = nullptr;
  };
  forget(_updates, Component::kUpdate);
  forget(_lateUpdates, Component::kLateUpdate);
  forget(_fixedUpdates, Component::kFixedUpdate);
}

void Scene::DestroyNow(GameObject& obj) {
  // Children first, so a parent's OnDestroy sees its children gone, as engines do.
  const std::vector<Transform*> children = obj.GetTransform().Children();
  for (Transform* child : children) DestroyNow(child->GetGameObject());
  for (std::size_t i = 0; i < obj._components.size(); ++i) {
    Component& c = *obj._components[i];
    c._destroyPending = true;
    DestroyComponentNow(c);
  }
  obj.GetTransform().DetachFromParent();
  auto it = std::find_if(_objects.begin(), _objects.end(),
                         [&](const std::unique_ptr<GameObject>& p) { return p.get() == &obj; });
  if (it != _objects.end()) {
    // Taken out of the list before it is freed, so destructors run when _objects no longer holds
    // the entry.
    std::unique_ptr<GameObject> doomed = std::move(*it);
    _objects.erase(it);
    doomed.reset();
  }
}

void Scene::FlushDestroyed() {
  // OnDestroy may destroy more; loop until nothing is left.
  while (!_destroyObjects.empty() || !_destroyComponents.empty()) {
    // The batch is moved out first, so whatever OnDestroy queues lands in a fresh list and is
    // handled by the next pass.
    auto components = std::move(_destroyComponents);
    _destroyComponents.clear();
    for (auto& weak : components) {
      Component* c = weak.Get();
      // Null when the component was already freed, for example together with its object.
      if (c == nullptr) continue;
      GameObject& owner = c->GetGameObject();
      DestroyComponentNow(*c);
      auto& list = owner._components;
      auto it = std::find_if(list.begin(), list.end(),
                             [&](const std::unique_ptr<Component>& p) { return p.get() == c; });
      if (it != list.end()) {
        std::unique_ptr<Component> doomed = std::move(*it);
        list.erase(it);
      }
    }
    auto objects = std::move(_destroyObjects);
    _destroyObjects.clear();
    for (auto& weak : objects) {
      if (GameObject* obj = weak.Get()) DestroyNow(*obj);
    }
  }
  if (_behavioursHaveHoles) CompactBehaviours();
}

void Scene::CompactBehaviours() {
  std::erase(_behaviours, nullptr);
  std::erase(_updates, nullptr);
  std::erase(_lateUpdates, nullptr);
  std::erase(_fixedUpdates, nullptr);
  _behavioursHaveHoles = false;
}

void Scene::UnloadAll() {
  for (GameObject* root : RootObjects()) {
    if (!root->IsDontDestroyOnLoad()) Destroy(*root);
  }
  // Frees at once, including anything queued earlier by Destroy, even on objects that are kept.
  FlushDestroyed();
}

void Scene::Clear() {
  // Unlike UnloadAll, this ignores the keep flag. The destructor relies on it to run the last
  // hooks while the scene's members still exist.
  for (GameObject* root : RootObjects()) Destroy(*root);
  FlushDestroyed();
  _pendingStart.clear();
}

// Returns the earliest created match, since _objects stays in creation order.
GameObject* Scene::Find(std::string_view name) const {
  for (const auto& obj : _objects) {
    if (obj->ActiveInHierarchy() && !obj->IsDestroyPending() && obj->Name() == name) return obj.get();
  }
  return nullptr;
}

std::vector<GameObject*> Scene::RootObjects() const {
  std::vector<GameObject*> out;
  out.reserve(_roots.size());
  for (Transform* t : _roots) out.push_back(&t->GetGameObject());
  return out;
}

std::size_t Scene::ComponentCount() const {
  std::size_t n = 0;
  for (const auto& obj : _objects) n += obj->Components().size();
  return n;
}

void Scene::RunStarts() {
  if (_pendingStart.empty()) return;
  // Components queued by a Start hook wait for the next call, as this loop walks only the
  // moved-out batch.
  auto pending = std::move(_pendingStart);
  _pendingStart.clear();
  for (auto& weak : pending) {
    Component* c = weak.Get();
    if (c == nullptr || c->_started || c->_destroyPending) continue;
    if (!c->IsActiveAndEnabled()) continue;  // re-queued when it becomes active
    c->_started = true;
    c->Start();
  }
}

// Checks the flags right before each call, so a component disabled or destroyed by an earlier one
// in the same pass is skipped. _enabledCalled stands for both enabled and active in the hierarchy.
template <class F>
void Scene::ForEachRunnable(const std::vector<Component*>& list, F&& f) {
  // Index loop: components added during the loop are appended and have not started.
  for (std::size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (c != nullptr && c->_started && c->_enabledCalled && !c->_destroyPending) f(*c);
  }
}

void Scene::RunFixedUpdate() {
  ForEachRunnable(_fixedUpdates, [](Component& c) { c.FixedUpdate(); });
}

void Scene::RunUpdate() {
  ForEachRunnable(_updates, [](Component& c) { c.Update(); });
}

void Scene::RunLateUpdate() {
  ForEachRunnable(_lateUpdates, [](Component& c) { c.LateUpdate(); });
}

void Scene::BroadcastApplicationPause(bool paused) {
  // Broadcasts walk the full list, as these hooks have no list of their own; components not yet
  // started or disabled are left out.
  ForEachRunnable(_behaviours, [paused](Component& c) { c.OnApplicationPause(paused); });
}

void Scene::BroadcastApplicationFocus(bool focused) {
  ForEachRunnable(_behaviours, [focused](Component& c) { c.OnApplicationFocus(focused); });
}

void Scene::BroadcastApplicationQuit() {
  ForEachRunnable(_behaviours, [](Component& c) { c.OnApplicationQuit(); });
}

}  // namespace engine
