/*
 * Keeps a body's settings, velocity and queued forces on the component and passes them to the
 * PhysicsScene while the body is registered. `_world` decides which side answers: when it is null,
 * setters just store and getters return what was stored. OnEnable registers the body, and
 * OnDisable, OnDestroy and the destructor take it out again. Forces and moves are collected here
 * and consumed by the scene during its step.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/PhysicsScene.h"

namespace engine {
namespace {

// Must stay above zero: the scene divides by the mass, and Bullet treats a zero mass as a static
// body.
constexpr float kMinMass = 1.0e-7F;

// The flag is shared by all bodies, so a scene full of them logs one line, naming the first.
void WarnNoPhysicsWorldOnce(const GameObject& obj) {
  static bool warned = false;
  if (warned) return;
  warned = true;
  Log::Format(LogChannel::Warning, "Rigidbody on '{0}': the World has no PhysicsWorld, so bodies are not simulated",
              obj.Name());
}

}  // namespace

// The scene's record holds a raw pointer to this component, so a body destroyed while registered
// has to be taken out here.
Rigidbody::~Rigidbody() {
  if (_world != nullptr) _world->Scene().RemoveBody(*this);
}

detail::PhysicsScene* Rigidbody::Scene() const { return _world != nullptr ? &_world->Scene() : nullptr; }

bool Rigidbody::CheckFinite(const glm::vec3& v, const char* what) const {
  if (detail::IsFinite(v)) return true;
  Log::Format(LogChannel::Error, "Rigidbody on '{0}': {1} ignored a non-finite value", GetGameObject().Name(), what);
  return false;
}

void Rigidbody::SetMass(float kilograms) {
  // Tested before the minimum, because a NaN compares false with kMinMass and would get past that
  // check.
  if (!std::isfinite(kilograms)) {
    Log::Format(LogChannel::Error, "Rigidbody on '{0}': mass must be finite; it stays {1} kg", GetGameObject().Name(),
                _mass);
    return;
  }
  // Zero and negative masses land here too: -5 becomes 1e-7.
  if (kilograms < kMinMass) {
    Log::Format(LogChannel::Warning, "Rigidbody on '{0}': mass {1} kg is raised to {2} kg", GetGameObject().Name(),
                kilograms, kMinMass);
    kilograms = kMinMass;
  }
  _mass = kilograms;
  if (auto* scene = Scene()) scene->ApplyBodySettings(*this);
}

void Rigidbody::SetIsKinematic(bool isKinematic) {
  if (_isKinematic == isKinematic) return;
  auto* scene = Scene();
  // Saves the live velocity in the fields, because the flush that makes the body kinematic
  // destroys its Bullet body. A switch back starts from these fields.
  if (scene != nullptr) scene->CaptureVelocity(*this);
  _isKinematic = isKinematic;
  if (scene != nullptr) scene->MarkBodyModeDirty(*this);
}

void Rigidbody::SetUseGravity(bool useGravity) {
  _useGravity = useGravity;
  if (auto* scene = Scene()) scene->ApplyBodySettings(*this);
}

// Nothing is pushed to the scene: the damping depends on the step length, so ApplyForcesAndFreezes
// reads the drag in each step.
void Rigidbody::SetDrag(float perSecond) {
  if (!std::isfinite(perSecond) || perSecond < 0.0F) {
    Log::Format(LogChannel::Error, "Rigidbody on '{0}': drag must be finite and not negative; it stays {1}",
                GetGameObject().Name(), _drag);
    return;
  }
  _drag = perSecond;
}

void Rigidbody::SetAngularDrag(float perSecond) {
  if (!std::isfinite(perSecond) || perSecond < 0.0F) {
    Log::Format(LogChannel::Error, "Rigidbody on '{0}': angular drag must be finite and not negative; it stays {1}",
                GetGameObject().Name(), _angularDrag);
    return;
  }
  _angularDrag = perSecond;
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
  // Drops undefined bits, so a value without real freezes compares equal to None.
  _constraints = constraints & RigidbodyConstraints::FreezeAll;
  if (auto* scene = Scene()) scene->ApplyBodySettings(*this);
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
  _collisionDetection = mode;
  if (auto* scene = Scene()) scene->ApplyBodySettings(*this);
}

// Asking the scene flushes pending rebuilds first. Without a live dynamic body it has no value,
// and the stored one is returned.
glm::vec3 Rigidbody::Velocity() const {
  if (auto* scene = Scene()) {
    if (auto v = scene->LinearVelocity(*this)) return *v;
  }
  return _velocity;
}

void Rigidbody::SetVelocity(const glm::vec3& metersPerSecond) {
  if (!CheckFinite(metersPerSecond, "SetVelocity")) return;
  // Stored even when registered: a body not yet built as dynamic starts with this value.
  _velocity = metersPerSecond;
  if (auto* scene = Scene()) scene->SetLinearVelocity(*this, metersPerSecond);
}

glm::vec3 Rigidbody::AngularVelocity() const {
  if (auto* scene = Scene()) {
    if (auto w = scene->AngularVelocity(*this)) return *w;
  }
  return _angularVelocity;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& radiansPerSecond) {
  if (!CheckFinite(radiansPerSecond, "SetAngularVelocity")) return;
  _angularVelocity = radiansPerSecond;
  if (auto* scene = Scene()) scene->SetAngularVelocity(*this, radiansPerSecond);
}

// Each mode has its own sum because mass and step length are applied at the step, so a SetMass in
// between still counts.
void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  if (!CheckFinite(force, "AddForce")) return;
  switch (mode) {
    case ForceMode::Force:
      _pending.force += force;
      break;
    case ForceMode::Acceleration:
      _pending.acceleration += force;
      break;
    case ForceMode::Impulse:
      _pending.impulse += force;
      break;
    case ForceMode::VelocityChange:
      _pending.velocityChange += force;
      break;
  }
  // Tells the step to apply the sums and wake the body.
  _pending.any = true;
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
  if (!CheckFinite(torque, "AddTorque")) return;
  switch (mode) {
    case ForceMode::Force:
      _pending.torque += torque;
      break;
    case ForceMode::Acceleration:
      _pending.angularAcceleration += torque;
      break;
    case ForceMode::Impulse:
      _pending.angularImpulse += torque;
      break;
    case ForceMode::VelocityChange:
      _pending.angularVelocityChange += torque;
      break;
  }
  _pending.any = true;
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPosition, ForceMode mode) {
  // Both vectors are checked before anything is queued, so a bad position does not leave a force
  // without its torque.
  if (!CheckFinite(force, "AddForceAtPosition") || !CheckFinite(worldPosition, "AddForceAtPosition")) return;
  const glm::vec3 arm = worldPosition - Position();
  AddForce(force, mode);
  // The turning part needs a real force or impulse: the mass-free modes are scaled by the mass first.
  switch (mode) {
    case ForceMode::Force:
    case ForceMode::Impulse:
      AddTorque(glm::cross(arm, force), mode);
      break;
    case ForceMode::Acceleration:
      // With mass 2, acceleration (0, 3, 0) and arm (1, 0, 0), the force is (0, 6, 0) and the
      // torque (0, 0, 6).
      AddTorque(glm::cross(arm, force * _mass), ForceMode::Force);
      break;
    case ForceMode::VelocityChange:
      AddTorque(glm::cross(arm, force * _mass), ForceMode::Impulse);
      break;
  }
}

void Rigidbody::MovePosition(const glm::vec3& worldPosition) {
  if (!CheckFinite(worldPosition, "MovePosition")) return;
  // A later call before the step replaces this target.
  _movePosition = worldPosition;
}

void Rigidbody::MoveRotation(const glm::quat& worldRotation) {
  // The length test keeps normalize from dividing by almost zero.
  if (!detail::IsFinite(worldRotation) || glm::length(worldRotation) < 1e-6F) {
    Log::Format(LogChannel::Error, "Rigidbody on '{0}': MoveRotation ignored an invalid rotation",
                GetGameObject().Name());
    return;
  }
  _moveRotation = glm::normalize(worldRotation);
}

glm::vec3 Rigidbody::Position() const { return GetGameObject().GetTransform().Position(); }

glm::quat Rigidbody::Rotation() const { return GetGameObject().GetTransform().Rotation(); }

void Rigidbody::Sleep() {
  if (auto* scene = Scene()) scene->Sleep(*this);
}

void Rigidbody::WakeUp() {
  if (auto* scene = Scene()) scene->WakeUp(*this);
}

bool Rigidbody::IsSleeping() const {
  auto* scene = Scene();
  return scene != nullptr && scene->IsSleeping(*this);
}

void Rigidbody::OnEnable() {
  if (_world != nullptr) return;
  PhysicsWorld* world = PhysicsWorld::Find();
  if (world == nullptr) {
    // The body stays unregistered until OnEnable runs again with a world present.
    WarnNoPhysicsWorldOnce(GetGameObject());
    return;
  }
  world->Scene().AddBody(*this);
}

void Rigidbody::OnDisable() { Unregister(); }

void Rigidbody::OnDestroy() { Unregister(); }

// RemoveBody clears `_world`, so a disable followed by a destroy removes the body once.
void Rigidbody::Unregister() {
  if (_world != nullptr) _world->Scene().RemoveBody(*this);
}

}  // namespace engine
