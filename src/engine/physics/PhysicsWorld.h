#pragma once
// The 3D physics world (Bullet underneath), an engine System.
//
// Model, in frame order:
//   * The game adds it once: world.AddSystem<PhysicsWorld>(); components find it
//     through World::Current(). Rigidbody and Collider components register
//     themselves while enabled and active.
//   * Each fixed step, after every component's FixedUpdate, OnFixedStep:
//     1. pushes what game code changed to the simulation: new or changed
//        colliders and bodies, Transforms moved by code (kinematic bodies follow
//        theirs, dynamic ones jump), MovePosition/MoveRotation, queued forces;
//     2. simulates exactly one step of the fixed dt (no sub-steps, no
//        interpolation; a time scale of 0 means no fixed steps, so no motion);
//     3. writes dynamic bodies' poses back to their Transforms;
//     4. finds trigger overlaps at the new poses and delivers OnTriggerExit,
//        then OnTriggerEnter, on the main thread.
//   * Scene queries (Raycast, SphereCast, BoxCast, OverlapSphere) see the poses
//     of the last step plus colliders added since; Transforms moved since the
//     last step are seen after SyncTransforms() or with SetAutoSyncTransforms.
//
// Triggers: a pair of colliders overlaps a trigger when at least one of them is
// a trigger and at least one belongs to a Rigidbody (dynamic or kinematic),
// their layers collide (IgnoreLayerCollision), and their shapes interpenetrate.
// Each overlap gives exactly one OnTriggerEnter and, later, exactly one
// OnTriggerExit, to every component (enabled or not) of each collider's object
// and of its Rigidbody's object when that is another object. Components of an
// object that is inactive or being destroyed hear nothing. So when a collider
// is disabled, deactivated or destroyed inside a trigger, the exit is delivered
// at once (from its OnDisable) to the other side, and to its own side only when
// its object stays active and alive (the collider alone was disabled).
//
// Layers: 32, named in LayerMask.h. Contacts and triggers between two layers can
// be switched off with IgnoreLayerCollision; queries take a LayerMask.
// Main thread only.

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/System.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/QueryTriggerInteraction.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;
class Rigidbody;
namespace detail {
class PhysicsScene;
}

class PhysicsWorld final : public System {
 public:
  /// Longest distance a query travels, in world units; larger (or infinite) distances are clamped to it.
  static constexpr float MaxQueryDistance = 1.0e6F;

  /// An empty world with gravity (0, -9.81, 0); picks up colliders and bodies already enabled in the current World.
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The physics world of the current World, or nullptr when there is none.
  static PhysicsWorld* Find();

  // Settings -----------------------------------------------------------------
  /// Gravity in m/s² (default (0, -9.81, 0)).
  glm::vec3 Gravity() const;
  /// Sets gravity in m/s² for every body that uses gravity; non-finite values are rejected (logged).
  void SetGravity(const glm::vec3& metersPerSecondSquared);
  /// Stops (ignore true) or restores contacts and triggers between layers a and b (0…31, either order).
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  /// True when contacts between layers a and b are switched off.
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  /// When true, every query first pushes Transforms moved since the last step to the simulation (default false).
  void SetAutoSyncTransforms(bool autoSync);
  /// True when queries sync Transforms first.
  bool AutoSyncTransforms() const;
  /// Pushes new colliders and Transforms moved since the last step to the simulation now.
  void SyncTransforms();

  // Queries (triggers ignored unless asked) ------------------------------------
  /// Closest hit of a ray from origin along direction (normalised here) within maxDistance, on layers in mask.
  std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                    float maxDistance = MaxQueryDistance,
                                    LayerMask mask = LayerMask::DefaultRaycastLayers,
                                    QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore) const;
  /// Every collider the ray crosses (its closest hit each), nearest first.
  std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                     float maxDistance = MaxQueryDistance,
                                     LayerMask mask = LayerMask::DefaultRaycastLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore) const;
  /// First hit of a sphere of radius (world units) swept from origin along direction; colliders the sphere
  /// already overlaps at origin are not reported. A radius of 0 casts a ray.
  std::optional<RaycastHit> SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                       float maxDistance = MaxQueryDistance,
                                       LayerMask mask = LayerMask::DefaultRaycastLayers,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore) const;
  /// First hit of a box (half sizes in world units, world orientation; a zero quaternion counts as unrotated)
  /// swept from center along direction; colliders it already overlaps are not reported. Zero half sizes cast a ray.
  std::optional<RaycastHit> BoxCast(const glm::vec3& center, const glm::vec3& halfExtents, const glm::vec3& direction,
                                    const glm::quat& orientation = glm::quat(1.0F, 0.0F, 0.0F, 0.0F),
                                    float maxDistance = MaxQueryDistance,
                                    LayerMask mask = LayerMask::DefaultRaycastLayers,
                                    QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore) const;
  /// Every collider overlapping a sphere (centre and radius in world units), in registration order.
  std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, LayerMask mask = LayerMask::Everything,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore) const;

  // Diagnostics ----------------------------------------------------------------
  /// Counts of what the world holds, for tests and the debug overlay.
  struct Stats {
    /// Registered collider components.
    int colliders = 0;
    /// Registered Rigidbody components.
    int bodies = 0;
    /// Objects in the Bullet world.
    int simulatedObjects = 0;
    /// Trigger overlaps currently entered.
    int triggerPairs = 0;
    /// Contact manifolds held for touching solid pairs (trigger pairs never get one).
    int contactManifolds = 0;
  };
  /// Current counts.
  Stats GetStats() const;

  /// Simulates one fixed step of fixedDeltaTime seconds (called by World).
  void OnFixedStep(float fixedDeltaTime) override;

 private:
  friend class Collider;
  friend class Rigidbody;

  detail::PhysicsScene& Scene() const { return *_scene; }

  std::unique_ptr<detail::PhysicsScene> _scene;
};

}  // namespace engine
