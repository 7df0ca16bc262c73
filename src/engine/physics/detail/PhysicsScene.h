#pragma once
// The Bullet world behind PhysicsWorld and the bookkeeping that ties it to
// the scene's components.
//
// Representation:
//   * every collider has a record; its Bullet side is either a standalone
//     object of its own (static colliders, colliders of kinematic bodies,
//     triggers — those of a dynamic body follow it after each step), or a child
//     shape in its dynamic body's compound;
//   * every Rigidbody has a record; only a dynamic one owns a btRigidBody.
// Bullet objects carry (record index, kind) in their user indices. Structural
// changes (new colliders, shape or kinematic changes, re-parenting) are queued
// and applied by Flush() before a step or a query; removals happen at once.
// Trigger pairs skip the narrow phase: after the step, the broadphase pairs
// with a trigger are tested for overlap of their exact shapes, without contacts.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/QueryTriggerInteraction.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/detail/ColliderShape.h"
#include "engine/physics/detail/LayeredBroadphase.h"
#include "engine/physics/detail/TriggerPairSet.h"

namespace engine {
class Collider;
class GameObject;
class Rigidbody;
class Scene;
class Transform;
}  // namespace engine

namespace engine::detail {

class PhysicsScene {
 public:
  explicit PhysicsScene(PhysicsWorld& owner);
  ~PhysicsScene();
  PhysicsScene(const PhysicsScene&) = delete;
  PhysicsScene& operator=(const PhysicsScene&) = delete;

  // Registration, from component hooks --------------------------------------
  /// Registers c (from its OnEnable); it is built at the next flush.
  void AddCollider(Collider& c);
  /// Removes c; with notify, overlaps it was part of end now (OnTriggerExit).
  void RemoveCollider(Collider& c, bool notify);
  /// c's shape, trigger flag or centre changed: rebuilt at the next flush.
  void MarkColliderDirty(const Collider& c);
  /// c's attached Rigidbody (see Collider::AttachedRigidbody), looking only at objects that hold a
  /// registered body.
  Rigidbody* AttachedBody(const Collider& c) const;
  /// True when c is in the Bullet world after a flush.
  bool IsColliderSimulated(const Collider& c);
  /// Registers rb (from its OnEnable); colliders find it at the next flush.
  void AddBody(Rigidbody& rb);
  /// Unregisters rb at once; its colliders become static or join a body further up.
  void RemoveBody(Rigidbody& rb);
  /// The kinematic flag of rb changed.
  void MarkBodyModeDirty(Rigidbody& rb);
  /// Mass, gravity, freezes changed: applied to the live body at once.
  void ApplyBodySettings(const Rigidbody& rb);

  // Live state of a dynamic body (nullopt / false when rb has none) ------------
  /// Velocity in m/s of rb's dynamic body.
  std::optional<glm::vec3> LinearVelocity(const Rigidbody& rb);
  /// Angular velocity in rad/s of rb's dynamic body.
  std::optional<glm::vec3> AngularVelocity(const Rigidbody& rb);
  /// Sets the velocity in m/s of rb's dynamic body and wakes it.
  bool SetLinearVelocity(const Rigidbody& rb, const glm::vec3& v);
  /// Sets the angular velocity in rad/s of rb's dynamic body and wakes it.
  bool SetAngularVelocity(const Rigidbody& rb, const glm::vec3& w);
  /// Copies a dynamic body's velocities into the component (before it turns kinematic).
  void CaptureVelocity(Rigidbody& rb);
  /// Stops rb's dynamic body and puts it to sleep.
  void Sleep(const Rigidbody& rb);
  /// Wakes rb's dynamic body.
  void WakeUp(const Rigidbody& rb);
  /// True when rb's dynamic body sleeps.
  bool IsSleeping(const Rigidbody& rb);

  // Settings -----------------------------------------------------------------
  /// Gravity in m/s².
  glm::vec3 Gravity() const { return _gravity; }
  /// Sets gravity in m/s² (finite, checked by the caller).
  void SetGravity(const glm::vec3& g);
  /// Changes one entry of the layer matrix; takes effect at the next flush.
  void SetIgnoreLayerCollision(int a, int b, bool ignore);
  /// True when layers a and b do not meet.
  bool IgnoresLayerCollision(int a, int b) const;
  /// When true, queries sync Transforms first.
  bool autoSyncTransforms = false;

  // Frame --------------------------------------------------------------------
  /// Applies queued structural changes.
  void Flush();
  /// Flush, then pushes Transforms moved by game code to the simulation.
  void SyncTransforms();
  /// One fixed step of dt seconds, then trigger events.
  void Step(float dt);

  // Queries (see PhysicsWorld for their meaning) ------------------------------
  std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                    LayerMask mask, QueryTriggerInteraction triggers);
  std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                     LayerMask mask, QueryTriggerInteraction triggers);
  std::optional<RaycastHit> SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                       float maxDistance, LayerMask mask, QueryTriggerInteraction triggers);
  std::optional<RaycastHit> BoxCast(const glm::vec3& center, const glm::vec3& halfExtents, const glm::vec3& direction,
                                    const glm::quat& orientation, float maxDistance, LayerMask mask,
                                    QueryTriggerInteraction triggers);
  std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, LayerMask mask,
                                       QueryTriggerInteraction triggers);

  /// Counts for diagnostics.
  PhysicsWorld::Stats GetStats() const;

  // Used by the Bullet callbacks ---------------------------------------------
  /// Collider record index hit on object o (child index for compounds), or -1.
  int ResolveCollider(const btCollisionObject* o, int childIndex) const;
  /// True when a query with mask and trigger policy may report collider record index.
  bool QueryAccepts(int colliderIndex, LayerMask mask, QueryTriggerInteraction triggers) const;
  /// Broad-phase test of the query filter for a whole object (a compound passes if it has shapes).
  bool QueryMayHit(const btCollisionObject* o, LayerMask mask, QueryTriggerInteraction triggers) const;
  /// Whether two objects should ever be tested against each other (layers, triggers, body kinds).
  bool ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const;

 private:
  enum class Placement : std::uint8_t { None, Standalone, CompoundChild };

  struct ColliderRecord {
    Collider* collider = nullptr;
    Transform* transform = nullptr;  // the collider's object's transform, watched for changes
    Weak<Collider> weak;
    int body = -1;  // body record, or -1 for a static collider
    Placement placement = Placement::None;
    ColliderShape shape;
    std::unique_ptr<btRigidBody> object;  // standalone object
    int childIndex = -1;                  // index in the body's compound
    std::uint64_t syncedVersion = 0;      // Transform version the simulation has seen
    const Transform* parent = nullptr;    // parent when the attachment was resolved
    int layer = 0;
    bool isTrigger = false;
    glm::vec3 center{0.0F};  // the collider's centre on its object, as last built
    bool isMesh = false;  // meshes keep the sign of their scale
    bool alive = false;
    bool dirty = false;
    bool poseRejected = false;
    bool detached = false;  // a static object or a trigger: in the broadphase only, not in the world's object list
    // Broadphase bounds of a sleeping trigger: loose, reaching ahead along its last move, and only
    // replaced when the trigger leaves them.
    bool hasLooseBounds = false;
    btVector3 looseMin{0, 0, 0};
    btVector3 looseMax{0, 0, 0};
    btVector3 lastCentre{0, 0, 0};
    // World bounds of a standalone trigger at its current pose, widened by the contact threshold; the
    // trigger pass skips pairs whose bounds are apart.
    btVector3 boundsMin{0, 0, 0};
    btVector3 boundsMax{0, 0, 0};
    // A centred trigger's reach: no point of its shape lies further from its object's position, however
    // it is turned (0 when the trigger is not centred). While that sphere stays inside its loose bounds
    // and nothing pairs with it, a step leaves its exact pose alone (the pose is stale) and posed only
    // when a pair or a query needs it.
    btScalar reach = 0;
    bool poseStale = false;
  };

  struct BodyRecord {
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr;  // the body's object's transform, watched for changes
    std::unique_ptr<btRigidBody> body;          // only while dynamic
    std::unique_ptr<btCompoundShape> compound;  // null when the body has one shape used directly
    std::vector<std::uint32_t> children;        // collider records, in compound order
    std::uint64_t syncedVersion = 0;
    int layer = 0;
    const Transform* parent = nullptr;  // parent of the body's object when last built
    int depth = 0;                      // hierarchy depth of the body's object, for write-back order
    bool alive = false;
    bool dirty = false;
    bool inWorld = false;
    bool builtKinematic = true;
    bool hasShape = false;
    bool directShape = false;  // the single child's shape is the body's shape (no compound)
    bool wasActive = false;
    bool poseRejected = false;
    // Only a dynamic body's transform is watched: a kinematic one has no Bullet object of its own, and
    // its colliders are watched through theirs.
    bool watched = false;
    glm::vec3 stepStartPosition{0.0F};
    btQuaternion stepStartRotation{0, 0, 0, 1};
  };

  struct TriggerEvent {
    bool enter = false;
    std::uint64_t key = 0;
    Weak<Collider> first;
    Weak<Collider> second;
  };

  class Dispatcher;
  class PairFilter;

  // Records.
  std::uint32_t AllocateCollider();
  std::uint32_t AllocateBody();
  void MarkColliderDirtyAt(std::uint32_t index);
  void MarkBodyDirtyAt(int index);
  int FindBodyFor(const Collider& c) const;

  // Building.
  void RebuildCollider(std::uint32_t index);
  void RebuildBody(std::uint32_t index);
  void RemoveStandalone(ColliderRecord& rec);
  void SuspendBody(int index);
  void AddStandaloneToWorld(ColliderRecord& rec);
  void RemoveStandaloneFromWorld(ColliderRecord& rec);
  void AddBodyToWorld(BodyRecord& rec);
  void ReinsertAll();
  btTransform ColliderWorldPose(const ColliderRecord& rec) const;
  btTransform ChildLocalPose(const BodyRecord& body, const ColliderRecord& child) const;
  btVector3 BodyInertia(const BodyRecord& rec, btScalar mass) const;
  void ApplySettings(BodyRecord& rec);
  void RebuildOrder();
  btRigidBody* LiveBody(const Rigidbody& rb);
  bool BuiltDynamic(const Rigidbody& rb) const;
  void RecheckAttachments(const Transform& t);

  // Step phases.
  void ApplyMoves();
  void DetectChanges();
  // Applies the layer changes of the changed transforms not looked at yet, so queries walk the right trees.
  void SyncLayers();
  void SyncColliderLayer(ColliderRecord& rec);
  void SyncBodyLayer(BodyRecord& rec);
  LayeredBroadphase::Placement BroadphasePlacement(const btCollisionObject& o) const;
  void SyncStandalonePoses(bool updateAllAabbs);
  void SyncStandalonePose(ColliderRecord& rec, bool updateAllAabbs);
  // Takes the scene's changed transforms into _changed; DetectChanges and SyncStandalonePoses look at the
  // records of those transforms only, and SyncStandalonePoses empties the list.
  void CollectChanges();
  // The records of one watched transform.
  struct Watchers {
    std::vector<std::uint32_t> colliders;
    std::vector<std::uint32_t> bodies;
  };
  void Watch(Transform& t, bool body, std::uint32_t index);
  void Unwatch(Transform& t, bool body, std::uint32_t index);
  const Watchers* WatchersOf(const Transform* t) const;
  void WatchBody(std::uint32_t index, bool watch);
  std::unordered_map<const Transform*, int> _bodyHolders;  // transforms holding a registered body, with counts
  Scene* _changeSource = nullptr;
  std::vector<Transform*> _changed;
  std::size_t _layersSynced = 0;  // leading entries of _changed whose layers were applied
  std::unordered_map<const Transform*, Watchers> _watched;
  bool _bodiesWritten = false;  // the last write-back moved an object
  void RefreshTriggerBounds(ColliderRecord& rec, const btVector3& min, const btVector3& max);
  // Sets a standalone object to its transform's pose; false (pose kept) when that is not finite.
  bool PoseFromTransform(ColliderRecord& rec);
  // Gives a trigger whose pose was left stale its exact pose and bounds.
  void PoseStaleTrigger(ColliderRecord& rec);
  // Poses every stale trigger (before queries that see triggers, and when transforms are synced).
  void PoseStaleTriggers();
  static bool InsideLoose(const ColliderRecord& rec, const btVector3& min, const btVector3& max);
  bool _anyPoseStale = false;  // a trigger may have been left stale since the last PoseStaleTriggers
  void UpdateTriggerBounds(ColliderRecord& rec);
  // Current world bounds of a standalone object or body for the trigger pass, widened by the contact threshold.
  void PairBounds(const btCollisionObject& o, btVector3& min, btVector3& max) const;
  void TeleportMovedBodies(bool updateAabbs);
  void ApplyForcesAndFreezes(float dt);
  void WriteBack();
  void UpdateTriggers();

  // Trigger delivery.
  void Deliver(std::vector<TriggerEvent>& events);
  void DrainPendingExits();
  void DeliverOne(const TriggerEvent& e);
  void DeliverToSide(Collider& self, Collider& other, bool enter);
  TriggerEvent MakeEvent(bool enter, const TriggerPairSet::Pair& pair) const;

  std::optional<RaycastHit> Sweep(const btConvexShape& shape, const glm::quat& orientation, const glm::vec3& origin,
                                  const glm::vec3& direction, float maxDistance, LayerMask mask,
                                  QueryTriggerInteraction triggers);
  std::optional<RaycastHit> DownwardBoxSweep(const btBoxShape& box, const glm::vec3& origin, const glm::vec3& half,
                                             float distance, LayerMask mask, QueryTriggerInteraction triggers);
  bool PrepareQuery(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, const char* query,
                    glm::vec3& unitDirection, float& distance);
  RaycastHit MakeHit(int colliderIndex, const glm::vec3& point, const glm::vec3& normal, float distance) const;
  static void LogOnce(bool& flag, const std::string& message);

  PhysicsWorld& _owner;
  glm::vec3 _gravity{0.0F, -9.81F, 0.0F};
  std::uint32_t _ignoreMatrix[layer::Count] = {};

  // Bullet objects, in construction order (destroyed in reverse).
  std::unique_ptr<btDefaultCollisionConfiguration> _configuration;
  std::unique_ptr<Dispatcher> _dispatcher;
  std::unique_ptr<PairFilter> _filter;
  std::unique_ptr<LayeredBroadphase> _broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
  std::unique_ptr<btDiscreteDynamicsWorld> _world;
  std::unique_ptr<btEmptyShape> _emptyShape;

  std::vector<ColliderRecord> _colliders;
  std::vector<std::uint32_t> _freeColliders;
  std::vector<BodyRecord> _bodies;
  std::vector<std::uint32_t> _freeBodies;
  std::vector<std::uint32_t> _dirtyColliders;
  std::vector<std::uint32_t> _dirtyBodies;
  std::vector<std::uint32_t> _dynamicOrder;  // dynamic bodies, parents before children
  bool _structureDirty = false;
  bool _attachmentsDirty = false;
  std::vector<Weak<GameObject>> _attachmentRoots;
  bool _orderDirty = false;
  bool _matrixDirty = false;
  int _detachedObjects = 0;
  int _aliveColliders = 0;
  int _aliveBodies = 0;

  TriggerPairSet _pairs;
  std::vector<TriggerPairSet::Pair> _scratchPairs;
  std::vector<TriggerPairSet::Pair> _entered;
  std::vector<TriggerPairSet::Ended> _exited;
  std::vector<TriggerEvent> _pendingExits;  // exits raised while events are being delivered
  int _deliveryDepth = 0;
};

}  // namespace engine::detail
