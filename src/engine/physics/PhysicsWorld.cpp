/*
 * Gives the engine a public face for the physics simulation, which lives in the PhysicsScene this
 * object owns. Settings, queries and the fixed step are forwarded there, and the only input
 * checked on the way is gravity. Construction also adopts components that are already enabled,
 * while those enabled later find the world through Find.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/PhysicsScene.h"

namespace engine {

// PhysicsScene receives a reference to an object still under construction, so its constructor must
// not call back through it: _scene is not set until make_unique returns.
PhysicsWorld::PhysicsWorld() : _scene(std::make_unique<detail::PhysicsScene>(*this)) {
  // Components enabled before the physics world existed join it now.
  World* world = World::TryCurrent();
  // Without a current World there is nothing to adopt, and the physics world starts empty.
  if (world == nullptr) return;
  // Bodies go first, so the active ones found are already registered when the colliders are added.
  // A collider enabled earlier gave up in OnEnable when Find returned null and does not try again
  // by itself, so this pass is what brings it in.
  for (Rigidbody* body : world->GetScene().FindObjectsOfType<Rigidbody>()) {
    if (body->IsActiveAndEnabled()) _scene->AddBody(*body);
  }
  for (Collider* collider : world->GetScene().FindObjectsOfType<Collider>()) {
    if (collider->IsActiveAndEnabled()) _scene->AddCollider(*collider);
  }
}

// Defined here because the header only forward-declares PhysicsScene, and unique_ptr needs the
// complete type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Find() {
  World* world = World::TryCurrent();
  // Callers get null both when no World is current and when it has no physics system, so they must
  // test the result.
  return world != nullptr ? world->GetSystem<PhysicsWorld>() : nullptr;
}

glm::vec3 PhysicsWorld::Gravity() const { return _scene->Gravity(); }

void PhysicsWorld::SetGravity(const glm::vec3& metersPerSecondSquared) {
  // A NaN or infinite gravity would spread into body velocities and then positions, so the
  // previous value is kept.
  if (!detail::IsFinite(metersPerSecondSquared)) {
    Log::Error("PhysicsWorld::SetGravity: gravity must be finite; it is not changed");
    return;
  }
  _scene->SetGravity(metersPerSecondSquared);
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  _scene->SetIgnoreLayerCollision(layerA, layerB, ignore);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
  return _scene->IgnoresLayerCollision(layerA, layerB);
}

void PhysicsWorld::SetAutoSyncTransforms(bool autoSync) { _scene->autoSyncTransforms = autoSync; }

bool PhysicsWorld::AutoSyncTransforms() const { return _scene->autoSyncTransforms; }

void PhysicsWorld::SyncTransforms() { _scene->SyncTransforms(); }

std::optional<RaycastHit> PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                                LayerMask mask, QueryTriggerInteraction triggers) const {
  // A const query can still call non-const members of PhysicsScene, because const covers the
  // owning pointer and not what it points to. Syncing Transforms before a query relies on this
  // kind of access.
  return _scene->Raycast(origin, direction, maxDistance, mask, triggers);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                                 LayerMask mask, QueryTriggerInteraction triggers) const {
  return _scene->RaycastAll(origin, direction, maxDistance, mask, triggers);
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                                   float maxDistance, LayerMask mask,
                                                   QueryTriggerInteraction triggers) const {
  return _scene->SphereCast(origin, radius, direction, maxDistance, mask, triggers);
}

std::optional<RaycastHit> PhysicsWorld::BoxCast(const glm::vec3& center, const glm::vec3& halfExtents,
                                                const glm::vec3& direction, const glm::quat& orientation,
                                                float maxDistance, LayerMask mask,
                                                QueryTriggerInteraction triggers) const {
  return _scene->BoxCast(center, halfExtents, direction, orientation, maxDistance, mask, triggers);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, LayerMask mask,
                                                   QueryTriggerInteraction triggers) const {
  return _scene->OverlapSphere(center, radius, mask, triggers);
}

PhysicsWorld::Stats PhysicsWorld::GetStats() const { return _scene->GetStats(); }

void PhysicsWorld::OnFixedStep(float fixedDeltaTime) { _scene->Step(fixedDeltaTime); }

}  // namespace engine
