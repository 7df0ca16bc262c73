/*
 * Ties a collider's component lifecycle to the physics scene and supplies helpers for concrete
 * shapes. Enabling looks up the current PhysicsWorld and hands the collider to its scene;
 * disabling or destroying takes it out again. In between, `_world` marks the collider as
 * registered, and shape changes, body lookup and the simulated test go through the scene only
 * while it is set.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsScene.h"

namespace engine {
namespace {

void WarnNoPhysicsWorldOnce(const GameObject& obj) {
  // One flag serves all colliders for the life of the process, so only the first one affected is
  // named in the log.
  static bool warned = false;
  if (warned) return;
  warned = true;
  Log::Format(LogChannel::Warning,
              "Collider on '{0}': the World has no PhysicsWorld, so colliders take no part in physics", obj.Name());
}

}  // namespace

Collider::~Collider() {
  // Normally OnDisable has unregistered already; this only covers teardown paths without hooks.
  if (_world != nullptr) _world->Scene().RemoveCollider(*this, false);
}

void Collider::SetIsTrigger(bool isTrigger) {
  if (_isTrigger == isTrigger) return;
  _isTrigger = isTrigger;
  NotifyShapeChanged();
}

int Collider::Layer() const { return GetGameObject().Layer(); }

Rigidbody* Collider::AttachedRigidbody() const {
  // A registered collider's world knows which objects hold a registered body: only those are searched.
  if (_world != nullptr) return _world->Scene().AttachedBody(*this);
  // Starts at the collider's own object, so a body there wins over one on a parent.
  for (const Transform* t = &GetGameObject().GetTransform(); t != nullptr; t = t->Parent()) {
    if (Rigidbody* body = FirstLiveBody(t->GetGameObject())) return body;
  }
  return nullptr;
}

Rigidbody* Collider::FirstLiveBody(const GameObject& obj) {
  for (const auto& component : obj.Components()) {
    auto* body = dynamic_cast<Rigidbody*>(component.get());
    // A disabled or dying body is skipped, which lets the caller's walk go on to the parent.
    if (body != nullptr && !body->IsDestroyPending() && body->IsActiveAndEnabled()) return body;
  }
  return nullptr;
}

bool Collider::IsSimulated() const { return _world != nullptr && _world->Scene().IsColliderSimulated(*this); }

void Collider::OnEnable() {
  if (_world != nullptr) return;
  PhysicsWorld* world = PhysicsWorld::Find();
  if (world == nullptr) {
    WarnNoPhysicsWorldOnce(GetGameObject());
    return;
  }
  world->Scene().AddCollider(*this);
}

void Collider::OnDisable() { Unregister(); }

void Collider::OnDestroy() { Unregister(); }

void Collider::Unregister() {
  if (_world != nullptr) _world->Scene().RemoveCollider(*this, true);
}

void Collider::NotifyShapeChanged() {
  if (_world != nullptr) _world->Scene().MarkColliderDirty(*this);
}

// A mirrored scale of -2 counts as 2, so sizes derived from it don't turn negative.
glm::vec3 Collider::WorldScale() const { return glm::abs(GetGameObject().GetTransform().LossyScale()); }

Bounds Collider::OrientedBoxBounds(const glm::vec3& center, const glm::quat& rotation, const glm::vec3& halfExtents) {
  const glm::mat3 r = glm::mat3_cast(rotation);
  glm::vec3 extents(0.0F);
  // Sums each rotated half axis by absolute value: half sizes (2, 1, 1) turned 45° about z give
  // about (2.12, 2.12, 1).
  for (int axis = 0; axis < 3; ++axis) {
    // Column `axis` of r is where local axis `axis` points in the world.
    extents += glm::abs(r[axis]) * halfExtents[axis];
  }
  return Bounds{center, extents};
}

}  // namespace engine
