/*
 * Mirrors registered Collider and Rigidbody components into a Bullet world, steps it, and answers
 * ray, sweep and overlap queries. Each component has a record in an index-stable table; changes
 * only mark records dirty, and Flush rebuilds the Bullet objects before anything reads them. Solid
 * colliders of a dynamic body become parts of that body's shape, while the others, triggers
 * included, are standalone objects. A step pulls moved transforms in, simulates, writes body poses
 * back, then tests trigger pairs and delivers enter and exit events. Transform versions tell
 * outside moves from the scene's own writes, so they must be noted after each write.
 */
#include "engine/physics/detail/PhysicsScene.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/ShapeOverlap.h"

namespace engine::detail {
namespace {

// User index 2 of a Bullet object says which record table its user index points into.
constexpr int kKindCollider = 1;
constexpr int kKindBody = 2;

// Friction of every surface (the usual engines' default material); no bounce.
constexpr btScalar kFriction = 0.6F;
// Speeds below which a body may fall asleep, in m/s and rad/s. Bullet's defaults (0.8, 1.0) stop slow
// rolling far too early for a game.
constexpr btScalar kSleepLinear = 0.1F;
constexpr btScalar kSleepAngular = 0.1F;
// Shape of a body without colliders: inertia of a 1 m sphere, so it still turns sensibly.
constexpr float kShapelessInertiaPerKg = 0.1F;

// The no-contact-response flag is the one mark of a trigger on the Bullet side; RebuildCollider
// sets it from the component.
bool IsTriggerObject(const btCollisionObject* o) {
  return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

// Counts the parents above t, so a root has depth 0 and its grandchild depth 2. RebuildOrder sorts
// bodies by it.
int HierarchyDepth(const Transform& t) {
  int depth = 0;
  for (const Transform* p = t.Parent(); p != nullptr; p = p->Parent()) ++depth;
  return depth;
}

// Gives each axis a factor of 0 when its freeze flag is set and 1 when it is free. Freezing only y
// gives (1, 0, 1), which Bullet multiplies into the velocity changes of the body.
btVector3 FreedomOf(RigidbodyConstraints c, RigidbodyConstraints x, RigidbodyConstraints y, RigidbodyConstraints z) {
  return {HasAll(c, x) ? btScalar(0) : btScalar(1), HasAll(c, y) ? btScalar(0) : btScalar(1),
          HasAll(c, z) ? btScalar(0) : btScalar(1)};
}

btVector3 LinearFreedom(RigidbodyConstraints c) {
  return FreedomOf(c, RigidbodyConstraints::FreezePositionX, RigidbodyConstraints::FreezePositionY,
                   RigidbodyConstraints::FreezePositionZ);
}

btVector3 AngularFreedom(RigidbodyConstraints c) {
  return FreedomOf(c, RigidbodyConstraints::FreezeRotationX, RigidbodyConstraints::FreezeRotationY,
                   RigidbodyConstraints::FreezeRotationZ);
}

// Our drag law is v *= 1 / (1 + drag * dt) per step; Bullet damps by (1 - d)^dt. Solve for d.
btScalar DragToDamping(float drag, float dt) {
  // The negated comparisons also catch NaN, which then counts as no drag.
  if (!(drag > 0.0F) || !(dt > 0.0F)) return 0.0F;
  const double keep = 1.0 / (1.0 + static_cast<double>(drag) * static_cast<double>(dt));
  // With drag 1 and dt 0.02, keep is 1 / 1.02, about 0.9804, and its 50th power is about 0.3715,
  // so the damping is about 0.6285. Bullet then computes (1 - 0.6285)^0.02 and gets 0.9804 back.
  const double damping = 1.0 - std::pow(keep, 1.0 / static_cast<double>(dt));
  return static_cast<btScalar>(std::clamp(damping, 0.0, 1.0));
}

// Compares each axis with a tolerance relative to the larger value, but never finer than 1e-6. At
// a scale of 100 a difference of 0.0001 still counts as equal; near 0.01 the limit stays 0.000001.
// Without the tolerance, rounding in a parent's scale could rebuild shapes over and over.
bool SameScale(const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 d = glm::abs(a - b);
  const glm::vec3 m = glm::max(glm::abs(a), glm::abs(b));
  return d.x <= 1e-6F * std::max(m.x, 1.0F) && d.y <= 1e-6F * std::max(m.y, 1.0F) && d.z <= 1e-6F * std::max(m.z, 1.0F);
}

// --- Query callbacks -----------------------------------------------------------

class ClosestRay final : public btCollisionWorld::RayResultCallback {
 public:
  ClosestRay(const PhysicsScene& scene, LayerMask mask, QueryTriggerInteraction triggers)
      : _scene(scene), _mask(mask), _triggers(triggers) {}

  // A coarse test on the whole object before its shape is tested. A dynamic body can carry
  // colliders of several layers, so the mask is checked again per collider in addSingleResult.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return _scene.QueryMayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject), _mask, _triggers);
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    // For a compound, Bullet passes the child's index in m_triangleIndex, which is what
    // ResolveCollider needs to find the collider. For a mesh it is a real triangle number, which
    // ResolveCollider ignores on standalone objects.
    const int child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
    const int index = _scene.ResolveCollider(result.m_collisionObject, child);
    // Returning the unchanged fraction rejects the hit without shortening the ray, so colliders
    // behind a filtered one are still found.
    if (index < 0 || !_scene.QueryAccepts(index, _mask, _triggers)) return m_closestHitFraction;
    // The first accepted hit is taken even at fraction 1, the initial closest fraction, so a
    // surface exactly at the ray's end counts.
    if (result.m_hitFraction >= m_closestHitFraction && hitCollider >= 0) return m_closestHitFraction;
    m_closestHitFraction = result.m_hitFraction;
    m_collisionObject = result.m_collisionObject;
    hitCollider = index;
    // Some shapes report the normal in the object's own frame; the object's rotation brings it
    // into world space.
    normal = normalInWorldSpace ? result.m_hitNormalLocal
                                : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    return m_closestHitFraction;
  }

  int hitCollider = -1;
  btVector3 normal{0, 0, 0};

 private:
  const PhysicsScene& _scene;
  LayerMask _mask;
  QueryTriggerInteraction _triggers;
};

class AllRays final : public btCollisionWorld::RayResultCallback {
 public:
  struct Hit {
    int collider = -1;
    btScalar fraction = 1;
    btVector3 normal{0, 0, 0};
  };

  AllRays(const PhysicsScene& scene, LayerMask mask, QueryTriggerInteraction triggers)
      : _scene(scene), _mask(mask), _triggers(triggers) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return _scene.QueryMayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject), _mask, _triggers);
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    const int child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
    const int index = _scene.ResolveCollider(result.m_collisionObject, child);
    if (index < 0 || !_scene.QueryAccepts(index, _mask, _triggers)) return m_closestHitFraction;
    // The closest fraction is left alone throughout, because lowering it would make Bullet skip
    // the colliders further along.
    m_collisionObject = result.m_collisionObject;
    const btVector3 n = normalInWorldSpace
                            ? result.m_hitNormalLocal
                            : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    // One hit per collider (a mesh reports every triangle the ray crosses): keep the nearest.
    auto it = std::find_if(hits.begin(), hits.end(), [&](const Hit& h) { return h.collider == index; });
    if (it == hits.end()) {
      // The list grows in the order the trees are walked, which is not distance order; RaycastAll
      // sorts it afterwards.
      hits.push_back(Hit{index, result.m_hitFraction, n});
    } else if (result.m_hitFraction < it->fraction) {
      it->fraction = result.m_hitFraction;
      it->normal = n;
    }
    return m_closestHitFraction;  // stays 1: keep looking
  }

  std::vector<Hit> hits;

 private:
  const PhysicsScene& _scene;
  LayerMask _mask;
  QueryTriggerInteraction _triggers;
};

class ClosestSweep final : public btCollisionWorld::ConvexResultCallback {
 public:
  ClosestSweep(const PhysicsScene& scene, LayerMask mask, QueryTriggerInteraction triggers)
      : _scene(scene), _mask(mask), _triggers(triggers) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return _scene.QueryMayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject), _mask, _triggers);
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
    // A shape that already overlaps at the start reports fraction 0: casts do not see what they start in.
    if (!(result.m_hitFraction > btScalar(0))) return m_closestHitFraction;
    const int child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
    const int index = _scene.ResolveCollider(result.m_hitCollisionObject, child);
    if (index < 0 || !_scene.QueryAccepts(index, _mask, _triggers)) return m_closestHitFraction;
    // Keeps the nearest accepted hit. Rejected hits leave the fraction as it was, so they do not
    // hide what lies behind them.
    if (result.m_hitFraction >= m_closestHitFraction && hitCollider >= 0) return m_closestHitFraction;
    m_closestHitFraction = result.m_hitFraction;
    hitCollider = index;
    point = result.m_hitPointLocal;  // Bullet reports the hit point in world space here
    normal = normalInWorldSpace ? result.m_hitNormalLocal
                                : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    return m_closestHitFraction;
  }

  int hitCollider = -1;
  btVector3 point{0, 0, 0};
  btVector3 normal{0, 0, 0};

 private:
  const PhysicsScene& _scene;
  LayerMask _mask;
  QueryTriggerInteraction _triggers;
};

// The first contact of an unrotated box moving straight down with one triangle: the highest point of
// the triangle inside the box's vertical prism meets the box's bottom. A triangle reaching above the
// bottom is either above the box or inside it at the start, and casts do not see what they start in.
struct DownSweepHit {
  float distance = 0.0F;
  glm::vec3 point{0.0F};
  glm::vec3 normal{0.0F, 1.0F, 0.0F};
};

// Cuts the triangle down to the part under the box's footprint and measures from the box's bottom
// to the highest point left. Returns nothing when the triangle misses the footprint, does not lie
// below the bottom, is further than maxDistance, or has no area.
std::optional<DownSweepHit> SweepDownOntoTriangle(const glm::vec3& origin, const glm::vec3& half, float maxDistance,
                                                 const glm::vec3 (&triangle)[3]) {
  // Clip the triangle by the four sides of the prism (x and z bounds), keeping heights.
  glm::vec3 polygon[8];
  // Cutting a convex polygon by a plane adds at most one corner, so four cuts turn three corners
  // into at most seven and eight slots are enough.
  glm::vec3 clipped[8];
  int count = 3;
  for (int i = 0; i < 3; ++i) polygon[i] = triangle[i];
  const float bounds[4] = {origin.x - half.x, origin.x + half.x, origin.z - half.z, origin.z + half.z};
  for (int side = 0; side < 4 && count > 0; ++side) {
    const int axis = side < 2 ? 0 : 2;
    // Even sides are lower bounds and odd sides upper bounds. For a box at x = 0 with half width
    // 0.5, side 0 keeps x >= -0.5 and side 1 keeps x <= 0.5.
    const float sign = side % 2 == 0 ? 1.0F : -1.0F;  // keep sign * (p - bound) >= 0
    auto inside = [&](const glm::vec3& p) { return sign * (p[axis] - bounds[side]) >= 0.0F; };
    int out = 0;
    for (int i = 0; i < count; ++i) {
      const glm::vec3& a = polygon[i];
      const glm::vec3& b = polygon[(i + 1) % count];
      const bool ina = inside(a);
      const bool inb = inside(b);
      if (ina && out < 8) clipped[out++] = a;
      // The edge crosses the bound, so its ends differ on this axis and the division is not by
      // zero. From x = 0 to x = 2 with the bound at 0.5, t is 0.25, and the new corner takes its
      // height from a quarter of the way along.
      if (ina != inb && out < 8) {
        const float t = (bounds[side] - a[axis]) / (b[axis] - a[axis]);
        clipped[out++] = a + (b - a) * t;
      }
    }
    count = out;
    for (int i = 0; i < count; ++i) polygon[i] = clipped[i];
  }
  if (count == 0) return std::nullopt;
  // Height varies linearly over a flat polygon, so the highest point is found among its corners.
  int top = 0;
  for (int i = 1; i < count; ++i) {
    if (polygon[i].y > polygon[top].y) top = i;
  }
  // For a box centred at height 5 with half height 0.5 and a top corner at height 1, the distance
  // is 3.5. The negated comparison below also rejects NaN and a box that already touches.
  const float distance = (origin.y - half.y) - polygon[top].y;
  if (!(distance > 0.0F) || distance > maxDistance) return std::nullopt;
  glm::vec3 normal = glm::cross(triangle[1] - triangle[0], triangle[2] - triangle[0]);
  const float length = glm::length(normal);
  // The cross product's length is twice the triangle's area; a sliver without area has no usable
  // normal and would divide by zero.
  if (!(length > 1e-12F)) return std::nullopt;
  normal /= length;
  if (normal.y < 0.0F) normal = -normal;  // facing the caster
  return DownSweepHit{distance, polygon[top], normal};
}

// Collects the first downward contact of a box with a mesh's triangles (given in the mesh's local frame).
class DownSweepTriangles final : public btTriangleCallback {
 public:
  // Takes the mesh pose because Bullet hands out triangles in the mesh's own frame. A caller that
  // passes world-space triangles straight to Process does not use that pose.
  DownSweepTriangles(const btTransform& meshToWorld, const glm::vec3& origin, const glm::vec3& half, float distance)
      : _meshToWorld(meshToWorld), _origin(origin), _half(half), _distance(distance) {}

  void processTriangle(btVector3* triangle, int /*partId*/, int /*triangleIndex*/) override {
    const glm::vec3 world[3] = {ToGlm(_meshToWorld * triangle[0]), ToGlm(_meshToWorld * triangle[1]),
                                ToGlm(_meshToWorld * triangle[2])};
    Process(world);
  }

  /// Tries one triangle given in world space.
  void Process(const glm::vec3 (&world)[3]) {
    // A triangle beside the box's prism, or too low to come first, is passed over unclipped.
    const glm::vec3 lo = glm::min(world[0], glm::min(world[1], world[2]));
    const glm::vec3 hi = glm::max(world[0], glm::max(world[1], world[2]));
    // A triangle whose x or z range lies wholly outside the footprint cannot be met. Those that
    // only touch its edge go on to the exact clipping.
    if (hi.x < _origin.x - _half.x || lo.x > _origin.x + _half.x || hi.z < _origin.z - _half.z ||
        lo.z > _origin.z + _half.z) {
      return;
    }
    constexpr float kTie = 1e-5F;
    constexpr float kRounding = 1e-4F;  // the clipped polygon's heights may round past the corners'
    // With the box's bottom at height 5 and a best distance of 2, a triangle whose highest corner
    // is more than 0.00011 below height 3 cannot win or tie, so clipping it would be wasted.
    if (best && (_origin.y - _half.y) - hi.y > best->distance + kTie + kRounding) return;
    const auto hit = SweepDownOntoTriangle(_origin, _half, _distance, world);
    if (!hit) return;
    // Equal distances (the top face and the upper edge of a side face): the flatter face wins.
    if (best && (hit->distance > best->distance + kTie ||
                 (hit->distance > best->distance - kTie && hit->normal.y <= best->normal.y))) {
      return;
    }
    // Reached by a clearly nearer hit, or by one within the tie range whose normal points further
    // up. Equal normals keep the earlier triangle, so the result does not flicker between the two
    // halves of one face.
    best = hit;
  }

  std::optional<DownSweepHit> best;

 private:
  btTransform _meshToWorld;
  glm::vec3 _origin;
  glm::vec3 _half;
  float _distance;
};

// A box met by a box moving straight down: its first contact lies on the faces that look up, so only
// those go in, as two triangles each, at the box's full size (its margin is inside its half extents).
void SweepDownOntoBox(const btBoxShape& target, const btTransform& pose, DownSweepTriangles& faces) {
  // The with-margin extents are the full size of the box, so nothing has to be added for the
  // margin.
  const btVector3 half = target.getHalfExtentsWithMargin();
  const btMatrix3x3& basis = pose.getBasis();
  // Each entry is the vector from the centre to the middle of one face, in world space. The faces
  // and their corners below are sums and differences of these three.
  const btVector3 axes[3] = {basis.getColumn(0) * half.x(), basis.getColumn(1) * half.y(),
                             basis.getColumn(2) * half.z()};
  for (int axis = 0; axis < 3; ++axis) {
    const btVector3& u = axes[(axis + 1) % 3];
    const btVector3& v = axes[(axis + 2) % 3];
    for (const btScalar sign : {btScalar(1), btScalar(-1)}) {
      const btVector3 out = axes[axis] * sign;
      // Of two opposite faces at most one looks up, so an upright box submits one face and a
      // tilted one at most three. Vertical faces are skipped, since the upper edge they share with
      // an upward face is already covered by it.
      if (!(out.y() > btScalar(0))) continue;
      const btVector3 centre = pose.getOrigin() + out;
      // The corners run around the face in order, so the two triangles below share the diagonal
      // from corner 0 to corner 2 and cover the face without a gap.
      const glm::vec3 corners[4] = {ToGlm(centre - u - v), ToGlm(centre + u - v), ToGlm(centre + u + v),
                                    ToGlm(centre - u + v)};
      const glm::vec3 first[3] = {corners[0], corners[1], corners[2]};
      const glm::vec3 second[3] = {corners[0], corners[2], corners[3]};
      faces.Process(first);
      faces.Process(second);
    }
  }
}

// Visits the objects whose bounds a box sweep passes, as the world's own sweep does.
template <class F>
class SweepVisitor final : public btBroadphaseRayCallback {
 public:
  // Fills in the inputs of the tree's ray test: inverse direction, signs and length. A zero path
  // leaves the direction zero instead of normalising it, and each zero component gets a very large
  // inverse rather than a division by zero.
  SweepVisitor(const btVector3& from, const btVector3& to, F visit) : _visit(std::move(visit)) {
    const btVector3 path = to - from;
    const btVector3 direction = path.fuzzyZero() ? btVector3(0, 0, 0) : path.normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
    }
    m_signs[0] = m_rayDirectionInverse[0] < btScalar(0);
    m_signs[1] = m_rayDirectionInverse[1] < btScalar(0);
    m_signs[2] = m_rayDirectionInverse[2] < btScalar(0);
    // The unit direction dotted with the path is the path's length, so the walk ends where the
    // sweep does.
    m_lambda_max = direction.dot(path);
  }

  // Hands over each object the tree walk meets; the order is that of the tree, not of distance, so
  // the visitor has to compare distances itself.
  bool process(const btBroadphaseProxy* proxy) override {
    _visit(static_cast<btCollisionObject*>(proxy->m_clientObject));
    return true;
  }

 private:
  F _visit;
};

// Gathers the colliders a probe shape touches during a contact test. The same collider can be
// added several times, once per contact point, so the caller removes duplicates.
class OverlapCollector final : public btCollisionWorld::ContactResultCallback {
 public:
  OverlapCollector(const PhysicsScene& scene, const btCollisionObject& probe, LayerMask mask,
                   QueryTriggerInteraction triggers)
      : _scene(scene), _probe(probe), _mask(mask), _triggers(triggers) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return _scene.QueryMayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject), _mask, _triggers);
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int /*partId0*/, int index0,
                           const btCollisionObjectWrapper* wrap1, int /*partId1*/, int index1) override {
    // Bullet also reports points that are close but still apart, with a positive distance; those
    // are not overlaps.
    if (cp.getDistance() > btScalar(0)) return 0;
    // The probe may come in on either side, and the child index has to be the one that belongs to
    // the other object.
    const bool probeIsFirst = wrap0->getCollisionObject() == &_probe;
    const btCollisionObject* other = probeIsFirst ? wrap1->getCollisionObject() : wrap0->getCollisionObject();
    const int index = _scene.ResolveCollider(other, probeIsFirst ? index1 : index0);
    if (index >= 0 && _scene.QueryAccepts(index, _mask, _triggers)) colliders.push_back(index);
    return 0;
  }

  std::vector<int> colliders;

 private:
  const PhysicsScene& _scene;
  const btCollisionObject& _probe;
  LayerMask _mask;
  QueryTriggerInteraction _triggers;
};

}  // namespace

// --- Bullet hooks --------------------------------------------------------------

// Runs each broad-phase pair through the narrow phase, but only the half the current pass wants: the
// simulation pass skips pairs with a trigger (they never push), the trigger pass after the step only
// looks at those, so every pair is tested once per step, at the poses that matter for it.
class PhysicsScene::Dispatcher final : public btCollisionDispatcher {
 public:
  explicit Dispatcher(btCollisionConfiguration* configuration) : btCollisionDispatcher(configuration) {
    setNearCallback(&Near);
  }

  // Static triggers sleep, so the world does not refresh their bounds every pass; a trigger pair is
  // still tested when neither side is awake (a static trigger moved onto a sleeping body).
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    // Two sleeping solids have nothing to work out between them, so the pair is skipped; a pair
    // with a trigger is let through whatever its activation state.
    if (!a->isActive() && !b->isActive() && !IsTriggerObject(a) && !IsTriggerObject(b)) return false;
    return a->checkCollideWith(b) && b->checkCollideWith(a);
  }

 private:
  // Trigger pairs never reach the narrow phase: they get no collision algorithm and no contact manifold,
  // and the trigger pass after the step tests their shapes for overlap alone.
  static void Near(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (IsTriggerObject(a) || IsTriggerObject(b)) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
  }
};

class PhysicsScene::PairFilter final : public btOverlapFilterCallback {
 public:
  explicit PairFilter(const PhysicsScene& scene) : _scene(scene) {}

  // Asked when a pair is about to enter the cache. A pair already admitted is not dropped when the
  // answer changes, which is why layer and matrix changes take objects out and put them back in.
  bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
    return _scene.ShouldPair(static_cast<const btCollisionObject*>(proxy0->m_clientObject),
                             static_cast<const btCollisionObject*>(proxy1->m_clientObject));
  }

 private:
  const PhysicsScene& _scene;
};

// --- Construction ----------------------------------------------------------------

PhysicsScene::PhysicsScene(PhysicsWorld& owner) : _owner(owner) {
  _configuration = std::make_unique<btDefaultCollisionConfiguration>();
  _dispatcher = std::make_unique<Dispatcher>(_configuration.get());
  _filter = std::make_unique<PairFilter>(*this);
  // Only the moving objects are refreshed each step, and each one searches the trees of the layers it
  // meets for its new pairs as it moves; the static triggers sleep, so the trigger pass after the step
  // finds nothing to redo.
  _broadphase = std::make_unique<LayeredBroadphase>(
      [this](const btCollisionObject& o) { return BroadphasePlacement(o); }, _ignoreMatrix);
  // Set before the first object is added, so that each pair entering the cache has passed
  // ShouldPair.
  _broadphase->getOverlappingPairCache()->setOverlapFilterCallback(_filter.get());
  _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  _world = std::make_unique<btDiscreteDynamicsWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(),
                                                     _configuration.get());
  _world->setGravity(ToBt(_gravity));
  // Static objects are refreshed by hand when moved; only active objects are refreshed every pass.
  _world->setForceUpdateAllAabbs(false);
  // Bodies point here whenever their own shape is taken away or they have none, so a btRigidBody
  // does not keep a pointer to a destroyed shape.
  _emptyShape = std::make_unique<btEmptyShape>();
}

// Takes the Bullet objects out of the world while the world and dispatcher still exist, and
// detaches the components so they no longer refer to this scene. Bodies go first because their
// compounds and direct shapes use shapes owned by the collider records.
PhysicsScene::~PhysicsScene() {
  for (BodyRecord& rec : _bodies) {
    if (!rec.alive) continue;
    if (rec.body) {
      if (rec.inWorld) _world->removeRigidBody(rec.body.get());
      rec.body->setCollisionShape(_emptyShape.get());
    }
    rec.compound.reset();
    rec.rigidbody->_world = nullptr;
    rec.rigidbody->_handle = Rigidbody::kNoHandle;
    // The watcher count on the transform is undone directly; the map behind Unwatch is destroyed
    // with the scene anyway.
    if (rec.transform != nullptr && rec.watched) rec.transform->RemoveWatcher();
  }
  for (ColliderRecord& rec : _colliders) {
    if (!rec.alive) continue;
    if (rec.transform != nullptr) rec.transform->RemoveWatcher();
    if (rec.object) RemoveStandaloneFromWorld(rec);
    rec.object.reset();
    rec.collider->_world = nullptr;
    rec.collider->_handle = Collider::kNoHandle;
  }
  _bodies.clear();
  _colliders.clear();
  // The pair cache must not hold a pointer to the filter while the members are being destroyed.
  _broadphase->getOverlappingPairCache()->setOverlapFilterCallback(nullptr);
}

// --- Records ---------------------------------------------------------------------

std::uint32_t PhysicsScene::AllocateCollider() {
  if (!_freeColliders.empty()) {
    const std::uint32_t index = _freeColliders.back();
    _freeColliders.pop_back();
    return index;
  }
  _colliders.emplace_back();
  return static_cast<std::uint32_t>(_colliders.size() - 1);
}

std::uint32_t PhysicsScene::AllocateBody() {
  if (!_freeBodies.empty()) {
    const std::uint32_t index = _freeBodies.back();
    _freeBodies.pop_back();
    return index;
  }
  _bodies.emplace_back();
  return static_cast<std::uint32_t>(_bodies.size() - 1);
}

// Queues the record for the next Flush. The flag keeps an index from being queued again while it
// still waits, however many properties change in between.
void PhysicsScene::MarkColliderDirtyAt(std::uint32_t index) {
  ColliderRecord& rec = _colliders[index];
  if (!rec.dirty) {
    rec.dirty = true;
    _dirtyColliders.push_back(index);
  }
  _structureDirty = true;
}

// Accepts -1, the value for "no body", so callers can pass a collider's body index without
// checking it.
void PhysicsScene::MarkBodyDirtyAt(int index) {
  if (index < 0) return;
  BodyRecord& rec = _bodies[static_cast<std::size_t>(index)];
  if (!rec.dirty) {
    rec.dirty = true;
    _dirtyBodies.push_back(static_cast<std::uint32_t>(index));
  }
  _structureDirty = true;
}

// Climbs from the collider's own object to the root and returns the nearest live Rigidbody. The
// holder map lets it skip objects without a registered body cheaply; when a holder has no live
// body, the climb goes on past it.
Rigidbody* PhysicsScene::AttachedBody(const Collider& c) const {
  for (const Transform* t = &c.GetGameObject().GetTransform(); t != nullptr; t = t->Parent()) {
    if (_bodyHolders.find(t) == _bodyHolders.end()) continue;
    if (Rigidbody* body = Collider::FirstLiveBody(t->GetGameObject())) return body;
  }
  return nullptr;
}

// Turns the attached Rigidbody into a record index. A body that is missing, belongs to another
// world or has no live record gives -1, so the collider is treated as having none.
int PhysicsScene::FindBodyFor(const Collider& c) const {
  const Rigidbody* rb = c.AttachedRigidbody();
  if (rb == nullptr || rb->_world != &_owner || rb->_handle >= _bodies.size()) return -1;
  return _bodies[rb->_handle].alive ? static_cast<int>(rb->_handle) : -1;
}

// Registers the collider without building anything: the shape and the Bullet object follow at the
// next Flush. A collider that already has a world is left as it is.
void PhysicsScene::AddCollider(Collider& c) {
  if (c._world != nullptr) return;
  const std::uint32_t index = AllocateCollider();
  ColliderRecord& rec = _colliders[index];
  // The slot may have been used before, so the record starts from its defaults.
  rec = ColliderRecord{};
  rec.collider = &c;
  rec.transform = &c.GetGameObject().GetTransform();
  Watch(*rec.transform, false, index);
  // The scene of the first registered component is the source of changed transforms for all the
  // records here.
  if (_changeSource == nullptr) _changeSource = &c.GetScene();
  rec.weak = Weak<Collider>(&c);
  rec.isMesh = dynamic_cast<const MeshCollider*>(&c) != nullptr;
  rec.alive = true;
  c._world = &_owner;
  c._handle = index;
  ++_aliveColliders;
  MarkColliderDirtyAt(index);
}

// Unregisters the collider at once, without waiting for a Flush, since its component may be about
// to go. With notify set, pairs it was part of produce exit events, delivered last because
// handlers can call back into this scene.
void PhysicsScene::RemoveCollider(Collider& c, bool notify) {
  if (c._world != &_owner || c._handle >= _colliders.size()) return;
  const std::uint32_t index = c._handle;
  ColliderRecord& rec = _colliders[index];

  std::vector<TriggerPairSet::Ended> ended;
  // Done while the record is still filled in: MakeEvent below takes its weak references from it.
  _pairs.RemoveAllOf(index, ended);
  std::vector<TriggerEvent> exits;
  if (notify) {
    for (const auto& e : ended) {
      // An exit is sent only for a pair whose enter reached the handlers.
      if (e.delivered) exits.push_back(MakeEvent(false, e.pair));
    }
  }

  if (rec.placement == Placement::Standalone) {
    RemoveStandalone(rec);
  } else if (rec.placement == Placement::CompoundChild) {
    // The body's compound or direct shape points at this collider's shape, which is freed with the
    // record below, so the body is taken out of the world first and rebuilt at the next Flush.
    SuspendBody(rec.body);
  }
  if (rec.transform != nullptr) Unwatch(*rec.transform, false, index);
  rec = ColliderRecord{};
  _freeColliders.push_back(index);
  --_aliveColliders;
  // Cleared before the exits go out, so handlers already see the collider as unregistered.
  c._world = nullptr;
  c._handle = Collider::kNoHandle;

  if (exits.empty()) return;
  if (_deliveryDepth > 0) {
    // An event handler is running: finish that event first, so nobody hears an exit before its enter.
    _pendingExits.insert(_pendingExits.end(), exits.begin(), exits.end());
  } else {
    Deliver(exits);
  }
}

void PhysicsScene::MarkColliderDirty(const Collider& c) {
  if (c._world == &_owner && c._handle < _colliders.size()) MarkColliderDirtyAt(c._handle);
}

// Flushes first, because a collider that was just added or changed has no settled placement. A
// child of a dynamic body counts only while that body is in the world.
bool PhysicsScene::IsColliderSimulated(const Collider& c) {
  if (c._world != &_owner || c._handle >= _colliders.size()) return false;
  Flush();
  const ColliderRecord& rec = _colliders[c._handle];
  if (rec.placement == Placement::Standalone) return true;
  return rec.placement == Placement::CompoundChild && rec.body >= 0 &&
         _bodies[static_cast<std::size_t>(rec.body)].inWorld;
}

// Registers the Rigidbody and leaves building it to the next Flush. Forces queued on the component
// earlier are discarded.
void PhysicsScene::AddBody(Rigidbody& rb) {
  if (rb._world != nullptr) return;
  const std::uint32_t index = AllocateBody();
  BodyRecord& rec = _bodies[index];
  rec = BodyRecord{};
  rec.rigidbody = &rb;
  rec.transform = &rb.GetGameObject().GetTransform();
  // A count rather than a flag, as one object can hold more than one registered Rigidbody.
  ++_bodyHolders[rec.transform];
  if (_changeSource == nullptr) _changeSource = &rb.GetScene();
  rec.alive = true;
  rb._world = &_owner;
  rb._handle = index;
  rb._pending = {};
  ++_aliveBodies;
  // Only colliders at or below the new body can change owner.
  _attachmentRoots.emplace_back(&rb.GetGameObject());
  _orderDirty = true;
  MarkBodyDirtyAt(static_cast<int>(index));
}

// Drops the body at once and returns its colliders to the pool of unattached ones; Flush then
// finds each a new owner or makes it static.
void PhysicsScene::RemoveBody(Rigidbody& rb) {
  if (rb._world != &_owner || rb._handle >= _bodies.size()) return;
  const std::uint32_t index = rb._handle;
  BodyRecord& rec = _bodies[index];
  // Saves the simulated velocity in the component, which would otherwise lose it with the Bullet
  // body.
  CaptureVelocity(rb);
  if (rec.body) {
    if (rec.inWorld) _world->removeRigidBody(rec.body.get());
    rec.body->setCollisionShape(_emptyShape.get());
  }
  rec.compound.reset();
  // Its colliders become static, or join a body further up, at the next flush.
  for (std::uint32_t i = 0; i < _colliders.size(); ++i) {
    ColliderRecord& cr = _colliders[i];
    if (!cr.alive || cr.body != static_cast<int>(index)) continue;
    // Placement and body index are both cleared here, so the later rebuild does not suspend this
    // slot, which another Rigidbody may have taken by then. Standalone colliders keep their
    // placement, because their old object still has to be removed.
    if (cr.placement == Placement::CompoundChild) cr.placement = Placement::None;
    cr.body = -1;
    MarkColliderDirtyAt(i);
  }
  if (rec.transform != nullptr) {
    WatchBody(index, false);
    auto holder = _bodyHolders.find(rec.transform);
    if (holder != _bodyHolders.end() && --holder->second <= 0) _bodyHolders.erase(holder);
  }
  rec = BodyRecord{};
  _freeBodies.push_back(index);
  --_aliveBodies;
  rb._world = nullptr;
  rb._handle = Rigidbody::kNoHandle;
  // Forces a check of every live collider at the next Flush, as a collider may now belong to a
  // body further up.
  _attachmentsDirty = true;
  _orderDirty = true;
  _structureDirty = true;
}

void PhysicsScene::MarkBodyModeDirty(Rigidbody& rb) {
  if (rb._world == &_owner && rb._handle < _bodies.size()) MarkBodyDirtyAt(static_cast<int>(rb._handle));
}

void PhysicsScene::ApplyBodySettings(const Rigidbody& rb) {
  if (rb._world != &_owner || rb._handle >= _bodies.size()) return;
  BodyRecord& rec = _bodies[rb._handle];
  // Kinematic bodies have no Bullet body of their own; their settings are read when they are next
  // built as dynamic.
  if (rec.body && !rec.builtKinematic) ApplySettings(rec);
}

// --- Live body state ---------------------------------------------------------------

bool PhysicsScene::BuiltDynamic(const Rigidbody& rb) const {
  if (rb._world != &_owner || rb._handle >= _bodies.size()) return false;
  const BodyRecord& rec = _bodies[rb._handle];
  return rec.alive && !rec.builtKinematic;
}

// Walks the subtree under t and marks each collider whose nearest body is no longer the recorded
// one. Colliders whose owner stays the same are not rebuilt.
void PhysicsScene::RecheckAttachments(const Transform& t) {
  for (const auto& component : t.GetGameObject().Components()) {
    auto* collider = dynamic_cast<Collider*>(component.get());
    if (collider == nullptr || collider->_world != &_owner || collider->_handle >= _colliders.size()) continue;
    ColliderRecord& rec = _colliders[collider->_handle];
    if (rec.alive && rec.collider == collider && FindBodyFor(*collider) != rec.body) {
      MarkColliderDirtyAt(collider->_handle);
    }
  }
  for (const Transform* child : t.Children()) RecheckAttachments(*child);
}

// Flushes before looking, so pending changes are built and the pointer is current. Gives null for
// a kinematic body, one outside the world, or a Rigidbody of another scene; callers then fall back
// on the component's own values.
btRigidBody* PhysicsScene::LiveBody(const Rigidbody& rb) {
  if (rb._world != &_owner || rb._handle >= _bodies.size()) return nullptr;
  Flush();
  BodyRecord& rec = _bodies[rb._handle];
  return (rec.body && !rec.builtKinematic && rec.inWorld) ? rec.body.get() : nullptr;
}

std::optional<glm::vec3> PhysicsScene::LinearVelocity(const Rigidbody& rb) {
  if (btRigidBody* body = LiveBody(rb)) return ToGlm(body->getLinearVelocity());
  return std::nullopt;
}

std::optional<glm::vec3> PhysicsScene::AngularVelocity(const Rigidbody& rb) {
  if (btRigidBody* body = LiveBody(rb)) return ToGlm(body->getAngularVelocity());
  return std::nullopt;
}

bool PhysicsScene::SetLinearVelocity(const Rigidbody& rb, const glm::vec3& v) {
  // A body not yet built as dynamic takes the component's velocity when it is; no flush needed.
  if (!BuiltDynamic(rb)) return false;
  btRigidBody* body = LiveBody(rb);
  if (body == nullptr) return false;
  // Written straight to the Bullet body and followed by activate, because a sleeping body would
  // not be moved by its new velocity.
  body->setLinearVelocity(ToBt(v));
  body->activate(true);
  return true;
}

bool PhysicsScene::SetAngularVelocity(const Rigidbody& rb, const glm::vec3& w) {
  if (!BuiltDynamic(rb)) return false;
  btRigidBody* body = LiveBody(rb);
  if (body == nullptr) return false;
  body->setAngularVelocity(ToBt(w));
  body->activate(true);
  return true;
}

// Copies the velocity out of Bullet into the component without flushing. RebuildBody calls it in
// the middle of a Flush, and what is wanted is the state of the body as it was last built.
void PhysicsScene::CaptureVelocity(Rigidbody& rb) {
  if (rb._world != &_owner || rb._handle >= _bodies.size()) return;
  const BodyRecord& rec = _bodies[rb._handle];
  if (!rec.body || rec.builtKinematic) return;
  rb._velocity = ToGlm(rec.body->getLinearVelocity());
  rb._angularVelocity = ToGlm(rec.body->getAngularVelocity());
}

// Zeroes the velocity before marking the body asleep, so it does not resume an old motion when it
// is woken.
void PhysicsScene::Sleep(const Rigidbody& rb) {
  btRigidBody* body = LiveBody(rb);
  if (body == nullptr) return;
  body->setLinearVelocity(btVector3(0, 0, 0));
  body->setAngularVelocity(btVector3(0, 0, 0));
  body->setActivationState(ISLAND_SLEEPING);
}

void PhysicsScene::WakeUp(const Rigidbody& rb) {
  if (btRigidBody* body = LiveBody(rb)) body->activate(true);
}

// Gives false when there is no live dynamic body, so a kinematic body does not count as sleeping.
bool PhysicsScene::IsSleeping(const Rigidbody& rb) {
  const btRigidBody* body = LiveBody(rb);
  return body != nullptr && !body->isActive();
}

// --- Settings ----------------------------------------------------------------------

void PhysicsScene::SetGravity(const glm::vec3& g) {
  _gravity = g;
  _world->setGravity(ToBt(g));
  // The bodies carry the flag that turns world gravity off, so the new value has to be given to
  // each of them.
  for (BodyRecord& rec : _bodies) {
    if (rec.alive && rec.body && !rec.builtKinematic) ApplySettings(rec);
  }
}

void PhysicsScene::SetIgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= layer::Count || b < 0 || b >= layer::Count) {
    Log::Format(LogChannel::Error, "PhysicsWorld: IgnoreLayerCollision({0}, {1}) names a layer outside 0…31", a, b);
    return;
  }
  // The matrix is kept symmetric: ignoring layers 3 and 5 sets bit 5 in row 3 and bit 3 in row 5.
  // When a and b are equal, both rows are the same one and get the same value.
  const std::uint32_t bitA = 1U << static_cast<std::uint32_t>(a);
  const std::uint32_t bitB = 1U << static_cast<std::uint32_t>(b);
  const std::uint32_t rowA = ignore ? (_ignoreMatrix[a] | bitB) : (_ignoreMatrix[a] & ~bitB);
  const std::uint32_t rowB = ignore ? (_ignoreMatrix[b] | bitA) : (_ignoreMatrix[b] & ~bitA);
  // Setting a pair to what it already is must not cost a re-insertion of everything.
  if (rowA == _ignoreMatrix[a] && rowB == _ignoreMatrix[b]) return;
  _ignoreMatrix[a] = rowA;
  _ignoreMatrix[b] = rowB;
  // Existing broad-phase pairs were admitted under the old matrix: everything is re-inserted at the next
  // flush, once however many pairs of layers change before it.
  _matrixDirty = true;
  _structureDirty = true;
}

// Layers outside the matrix are never ignored, which also keeps the index and the shift in range.
bool PhysicsScene::IgnoresLayerCollision(int a, int b) const {
  if (a < 0 || a >= layer::Count || b < 0 || b >= layer::Count) return false;
  return (_ignoreMatrix[a] & (1U << static_cast<std::uint32_t>(b))) != 0U;
}

// Taking an object out drops its pairs, and putting it back searches for them again through the
// pair filter, so each pair is judged by the current matrix.
void PhysicsScene::ReinsertAll() {
  for (ColliderRecord& rec : _colliders) {
    if (!rec.alive || rec.placement != Placement::Standalone) continue;
    RemoveStandaloneFromWorld(rec);
    AddStandaloneToWorld(rec);
  }
  for (BodyRecord& rec : _bodies) {
    if (!rec.alive || !rec.inWorld) continue;
    _world->removeRigidBody(rec.body.get());
    _world->addRigidBody(rec.body.get());
  }
}

// --- Building --------------------------------------------------------------------

btTransform PhysicsScene::ColliderWorldPose(const ColliderRecord& rec) const {
  const Transform& t = *rec.transform;
  // An offset centre must go through the full transform, scale included, to land in the right
  // place.
  if (rec.center != glm::vec3(0.0F)) return ToBt(t.Rotation(), t.TransformPoint(rec.center));
  // A centred collider needs the pose only: its parent's rotation times its own, composed as the transform
  // composes it, and the translation; the world matrix is left to whoever needs it (a hidden log's nobody).
  const Transform* parent = t.Parent();
  const glm::quat rotation = parent != nullptr ? glm::normalize(parent->Rotation() * t.LocalRotation()) : t.Rotation();
  return ToBt(rotation, t.Position());
}

// Expresses the collider's centre and rotation relative to the body. An unrotated body at (10, 0,
// 0) with a collider centred at (12, 1, 0) gives the offset (2, 1, 0). The body's scale is not
// divided out, because Bullet bodies have none and the scale is already in the shape.
btTransform PhysicsScene::ChildLocalPose(const BodyRecord& body, const ColliderRecord& child) const {
  const Transform& bt = body.rigidbody->GetGameObject().GetTransform();
  const Transform& ct = child.collider->GetGameObject().GetTransform();
  const glm::quat inverseBody = glm::inverse(bt.Rotation());
  const glm::vec3 worldCenter = ct.TransformPoint(ColliderLocalCenter(*child.collider));
  return ToBt(inverseBody * ct.Rotation(), inverseBody * (worldCenter - bt.Position()));
}

btVector3 PhysicsScene::BodyInertia(const BodyRecord& rec, btScalar mass) const {
  btVector3 inertia(0, 0, 0);
  // A direct shape supplies its own inertia, which for simple shapes is exact rather than taken
  // from a bounding box.
  if (rec.directShape) {
    _colliders[rec.children.front()].shape.shape->calculateLocalInertia(mass, inertia);
    return inertia;
  }
  if (!rec.compound || rec.compound->getNumChildShapes() == 0) {
    // A solid sphere has two fifths of mass times radius squared. At a radius of 0.5 m that is 0.1
    // per kilogram, so 5 kg gives 0.5 about each axis.
    const auto i = static_cast<btScalar>(kShapelessInertiaPerKg) * mass;
    return {i, i, i};
  }
  // Bullet estimates a compound's inertia from its bounding box.
  rec.compound->calculateLocalInertia(mass, inertia);
  return inertia;
}

// Copies the component's settings to the Bullet body. It runs after the shape is in place, since
// both the inertia and the continuous-detection sizes are measured from it.
void PhysicsScene::ApplySettings(BodyRecord& rec) {
  btRigidBody& body = *rec.body;
  const Rigidbody& rb = *rec.rigidbody;
  const auto mass = static_cast<btScalar>(rb.Mass());
  body.setMassProps(mass, BodyInertia(rec, mass));
  // setMassProps changes only the local inertia; the world-space tensor the solver uses has to be
  // worked out again.
  body.updateInertiaTensor();
  // Without this flag the world would write its own gravity into the body when it is added,
  // undoing UseGravity on the next line.
  body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  body.setGravity(rb.UseGravity() ? ToBt(_gravity) : btVector3(0, 0, 0));
  body.setLinearFactor(LinearFreedom(rb.Constraints()));
  body.setAngularFactor(AngularFreedom(rb.Constraints()));
  body.setSleepingThresholds(kSleepLinear, kSleepAngular);
  body.setFriction(kFriction);
  // A thickness of 0 makes both settings below 0, which turns Bullet's continuous detection off
  // for discrete bodies and for those without a shape.
  btScalar thickness = 0;
  if (rb.GetCollisionDetectionMode() == CollisionDetectionMode::Continuous && rec.hasShape) {
    btVector3 min;
    btVector3 max;
    // Measured with the identity pose, so the result is the shape's own thickness and does not
    // change with the body's rotation.
    body.getCollisionShape()->getAabb(btTransform::getIdentity(), min, max);
    const btVector3 size = max - min;
    thickness = btMin(size.x(), btMin(size.y(), size.z()));
  }
  // Sweep when a step moves the body more than half its thickness, with a sphere that fits inside it.
  body.setCcdMotionThreshold(btScalar(0.5) * thickness);
  // A shape 0.4 m thick is swept once a step moves it more than 0.2 m, with a sphere of radius
  // 0.16 m, which stays inside the half thickness of 0.2 m.
  body.setCcdSweptSphereRadius(btScalar(0.4) * thickness);
}

void PhysicsScene::AddStandaloneToWorld(ColliderRecord& rec) {
  btRigidBody* object = rec.object.get();
  // The proxy is created from the object's pose, so a pose put off by SyncStandalonePose is
  // brought up to date first.
  if (rec.poseStale) PoseFromTransform(rec);
  if (object->isStaticObject() || rec.isTrigger) {
    // Static objects and triggers never take part in the dynamics, so they only need a broadphase entry
    // (queries and pairs find them there); kept out of the world's object list, the step's passes over
    // every object do not visit them. The filter is the one the world gives static and kinematic objects.
    object->setActivationState(ISLAND_SLEEPING);
    btVector3 min;
    btVector3 max;
    object->getCollisionShape()->getAabb(object->getWorldTransform(), min, max);
    // createProxy asks BroadphasePlacement for the tree and ShouldPair for each pair found, and
    // both read this collider's record. Its layer, body and trigger flag, and the object's user
    // indices, must therefore be set before this call.
    object->setBroadphaseHandle(_broadphase->createProxy(
        min, max, object->getCollisionShape()->getShapeType(), object, int(btBroadphaseProxy::StaticFilter),
        int(btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter), _dispatcher.get()));
    // Remembers which way the object went in, because RemoveStandaloneFromWorld has to take it out
    // the same way.
    rec.detached = true;
    ++_detachedObjects;
  } else {
    _world->addRigidBody(object);
  }
  // Moving solid objects stay awake, so every collision pass refreshes their bounds. Static objects and
  // all triggers sleep: their bounds are refreshed when they are moved (trigger pairs are tested asleep).
  rec.hasLooseBounds = false;
  if (rec.isTrigger) {
    UpdateTriggerBounds(rec);
    object->forceActivationState(ISLAND_SLEEPING);
  } else if (object->isKinematicObject()) {
    // Nothing gives a kinematic object velocity here, so Bullet would put it to sleep and stop
    // refreshing its bounds.
    object->forceActivationState(DISABLE_DEACTIVATION);
  }
}

void PhysicsScene::AddBodyToWorld(BodyRecord& rec) {
  _world->addRigidBody(rec.body.get());
  rec.inWorld = true;
  // A body that was rebuilt may have lost what it rested on, so it starts awake and settles again.
  rec.body->activate(true);
}

// Undoes AddStandaloneToWorld along the same path. The object itself stays alive, so layer and
// matrix changes can add it again.
void PhysicsScene::RemoveStandaloneFromWorld(ColliderRecord& rec) {
  btRigidBody* object = rec.object.get();
  if (!rec.detached) {
    _world->removeRigidBody(object);
    return;
  }
  rec.detached = false;
  --_detachedObjects;
  btBroadphaseProxy* proxy = object->getBroadphaseHandle();
  if (proxy == nullptr) return;
  // Pairs go before the proxy they point to, and the handle is cleared afterwards so nothing
  // reaches the freed proxy through the object.
  _broadphase->getOverlappingPairCache()->cleanProxyFromPairs(proxy, _dispatcher.get());
  _broadphase->destroyProxy(proxy, _dispatcher.get());
  object->setBroadphaseHandle(nullptr);
}

// Also destroys the Bullet object, which must happen before the shape it points to is replaced.
void PhysicsScene::RemoveStandalone(ColliderRecord& rec) {
  if (rec.object) {
    RemoveStandaloneFromWorld(rec);
    rec.object.reset();
  }
  rec.placement = Placement::None;
}

// Takes a body out of the simulation because one of its child shapes is about to go. The
// btRigidBody itself is kept, so its pose and velocity survive until RebuildBody gives it a new
// shape.
void PhysicsScene::SuspendBody(int index) {
  if (index < 0) return;
  BodyRecord& rec = _bodies[static_cast<std::size_t>(index)];
  if (rec.body) {
    if (rec.inWorld) {
      _world->removeRigidBody(rec.body.get());
      rec.inWorld = false;
    }
    rec.body->setCollisionShape(_emptyShape.get());
  }
  rec.compound.reset();
  // The siblings lose their child index but keep their placement, and RebuildBody gathers the
  // children again by that placement.
  for (std::uint32_t child : rec.children) {
    if (_colliders[child].alive) _colliders[child].childIndex = -1;
  }
  rec.children.clear();
  rec.hasShape = false;
  rec.directShape = false;
  MarkBodyDirtyAt(index);
}

// Brings the Bullet world in line with the queued changes; cheap when nothing is dirty. The order
// matters: owners are settled first, then kinematic switches add the affected colliders, colliders
// are rebuilt and mark their bodies, and bodies are assembled from the finished shapes. The body
// order and the re-insertion after a matrix change come last, when the objects they deal with
// exist.
void PhysicsScene::Flush() {
  if (!_structureDirty) return;
  if (_attachmentsDirty) {
    _attachmentsDirty = false;
    // The full check covers every live collider, so the single subtrees need no check of their
    // own.
    _attachmentRoots.clear();
    for (std::uint32_t i = 0; i < _colliders.size(); ++i) {
      ColliderRecord& rec = _colliders[i];
      if (!rec.alive) continue;
      if (FindBodyFor(*rec.collider) != rec.body) MarkColliderDirtyAt(i);
    }
  } else if (!_attachmentRoots.empty()) {
    std::vector<Weak<GameObject>> roots;
    roots.swap(_attachmentRoots);
    for (const Weak<GameObject>& root : roots) {
      // Roots are held weakly because the object may have been destroyed since its body was added.
      if (GameObject* obj = root.Get()) RecheckAttachments(obj->GetTransform());
    }
  }
  // A kinematic switch changes how every collider of the body is represented.
  for (std::uint32_t b : _dirtyBodies) {
    const BodyRecord& rec = _bodies[b];
    if (!rec.alive || !rec.dirty) continue;
    // A kinematic Rigidbody has changed if it was last built dynamic; a dynamic one if it was last
    // built kinematic or has no Bullet body yet. Its colliders then switch between standalone
    // objects and parts of the body.
    const bool modeChanged = rec.rigidbody->IsKinematic() ? !rec.builtKinematic : (rec.builtKinematic || !rec.body);
    if (!modeChanged) continue;
    for (std::uint32_t i = 0; i < _colliders.size(); ++i) {
      if (_colliders[i].alive && _colliders[i].body == static_cast<int>(b)) MarkColliderDirtyAt(i);
    }
  }
  for (std::size_t k = 0; k < _dirtyColliders.size(); ++k) {
    const std::uint32_t i = _dirtyColliders[k];
    ColliderRecord& rec = _colliders[i];
    // A slot that was freed and used again can be in the list twice. The first visit clears the
    // flag, so the second does nothing.
    if (!rec.alive || !rec.dirty) continue;
    rec.dirty = false;
    RebuildCollider(i);
  }
  _dirtyColliders.clear();
  for (std::size_t k = 0; k < _dirtyBodies.size(); ++k) {
    const std::uint32_t b = _dirtyBodies[k];
    BodyRecord& rec = _bodies[b];
    // Bodies whose colliders were rebuilt above are in this list too, so each is assembled once,
    // however many of its colliders changed.
    if (!rec.alive || !rec.dirty) continue;
    rec.dirty = false;
    RebuildBody(b);
  }
  _dirtyBodies.clear();
  if (_orderDirty) RebuildOrder();
  if (_matrixDirty) {
    _matrixDirty = false;
    ReinsertAll();
  }
  _structureDirty = false;
}

// Rebuilds one collider from its component: leaves the world, finds the owner, builds the shape,
// then becomes either a part of a dynamic body or a standalone object. On a failure the placement
// stays None, and the collider takes no part until a change marks it again.
void PhysicsScene::RebuildCollider(std::uint32_t index) {
  ColliderRecord& rec = _colliders[index];
  Collider& c = *rec.collider;
  // The old Bullet object or body still points at the old shape, so it has to let go before the
  // shape is replaced a few lines down.
  if (rec.placement == Placement::Standalone) {
    RemoveStandalone(rec);
  } else if (rec.placement == Placement::CompoundChild) {
    SuspendBody(rec.body);
  }
  rec.placement = Placement::None;
  rec.childIndex = -1;
  rec.shape = ColliderShape{};

  const int body = FindBodyFor(c);
  if (body != rec.body) {
    // The former owner is rebuilt without this collider; the new one is marked further down if the
    // collider joins its shape.
    MarkBodyDirtyAt(rec.body);
    rec.body = body;
  }
  const Transform& t = c.GetGameObject().GetTransform();
  rec.parent = t.Parent();
  rec.layer = c.Layer();
  rec.isTrigger = c.IsTrigger();
  rec.center = ColliderLocalCenter(c);
  // Noted while the shape and pose are being read, so a later change of the transform shows up as
  // a different version.
  rec.syncedVersion = t.Version();
  rec.poseStale = false;
  rec.reach = 0;

  std::string problem;
  rec.shape = BuildColliderShape(c, problem);
  if (!rec.shape) {
    Log::Format(LogChannel::Warning, "{0}; it takes no part in physics until that changes", problem);
    return;
  }
  // Only solid colliders are merged into a dynamic body. Its triggers stay standalone and follow
  // by transform, so the solver never sees them, and the colliders of a kinematic body are moved
  // as objects of their own.
  const bool inDynamicBody = body >= 0 && !_bodies[static_cast<std::size_t>(body)].rigidbody->IsKinematic();
  if (inDynamicBody && !rec.isTrigger) {
    if (rec.shape.concave) {
      Log::Format(LogChannel::Error,
                  "MeshCollider on '{0}' is left out: a non-kinematic Rigidbody needs convex colliders",
                  c.GetGameObject().Name());
      return;
    }
    rec.placement = Placement::CompoundChild;
    MarkBodyDirtyAt(body);
    return;
  }

  const btTransform pose = ColliderWorldPose(rec);
  // The placement is still None here, and together with poseRejected that makes DetectChanges try
  // again when the transform changes.
  if (!IsFinite(pose)) {
    LogOnce(rec.poseRejected, fmt::format("Collider on '{0}' has a non-finite position or rotation; it waits for a "
                                          "finite one",
                                          c.GetGameObject().Name()));
    return;
  }
  rec.poseRejected = false;
  // Reach stays 0 for an offset centre. The shortcut that relies on it works from the transform's
  // position alone, and an offset shape swings around that position as it turns.
  if (rec.isTrigger && rec.center == glm::vec3(0.0F)) {
    btVector3 min;
    btVector3 max;
    rec.shape.shape->getAabb(btTransform::getIdentity(), min, max);
    // Any turn keeps the shape within its local box's farthest corner; a hair more for rounding.
    const btScalar corner = ((min + max) * btScalar(0.5)).length() + ((max - min) * btScalar(0.5)).length();
    // A local box centred on the origin with half extents 1, 2 and 2 has its corner at distance 3,
    // giving a reach of 3.0004. For a shape off the origin, the distance to its box's centre is
    // added.
    rec.reach = corner * btScalar(1.0001) + btScalar(1e-4);
  }
  // Mass 0 makes Bullet treat the object as static; the flags below turn it kinematic when it
  // belongs to a body. There is no motion state, so poses are set by hand.
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, rec.shape.shape.get(), btVector3(0, 0, 0));
  info.m_friction = kFriction;
  rec.object = std::make_unique<btRigidBody>(info);
  rec.object->setWorldTransform(pose);
  rec.object->setInterpolationWorldTransform(pose);
  int flags = rec.object->getCollisionFlags();
  // Colliders of a body move (kinematic bodies, triggers riding on dynamic ones); the rest are static.
  if (body >= 0) flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
  if (rec.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  rec.object->setCollisionFlags(flags);
  // These indices lead from the Bullet object back to the record. The broadphase reads them while
  // the object is being added, so they are set before AddStandaloneToWorld.
  rec.object->setUserIndex(static_cast<int>(index));
  rec.object->setUserIndex2(kKindCollider);
  rec.placement = Placement::Standalone;
  AddStandaloneToWorld(rec);
}

// Assembles one body from the colliders placed in it, after Flush has rebuilt those. The
// btRigidBody is reused where there is one, so a shape change keeps pose and velocity.
void PhysicsScene::RebuildBody(std::uint32_t index) {
  BodyRecord& rec = _bodies[index];
  Rigidbody& rb = *rec.rigidbody;
  const Transform& t = rb.GetGameObject().GetTransform();
  rec.layer = rb.GetGameObject().Layer();
  rec.parent = t.Parent();
  rec.depth = HierarchyDepth(t);
  _orderDirty = true;

  // The body leaves the world before its shape changes, because its bounds and contacts were
  // computed from the old shape.
  if (rec.body) {
    if (rec.inWorld) {
      _world->removeRigidBody(rec.body.get());
      rec.inWorld = false;
    }
    rec.body->setCollisionShape(_emptyShape.get());
  }
  rec.compound.reset();
  rec.children.clear();
  rec.hasShape = false;
  rec.directShape = false;

  // A kinematic Rigidbody has no Bullet body: its colliders stand alone as kinematic objects. The
  // velocity is saved in the component first, and the transform needs no watching while there is
  // no body pose to keep in step.
  if (rb.IsKinematic()) {
    CaptureVelocity(rb);
    rec.body.reset();
    rec.builtKinematic = true;
    WatchBody(index, false);
    return;
  }

  for (std::uint32_t i = 0; i < _colliders.size(); ++i) {
    const ColliderRecord& cr = _colliders[i];
    // Matches on placement as well as owner, which leaves out triggers and colliders whose shape
    // could not be used.
    if (cr.alive && cr.body == static_cast<int>(index) && cr.placement == Placement::CompoundChild) {
      rec.children.push_back(i);
    }
  }
  const bool finitePose = IsFinite(t.Position()) && IsFinite(t.Rotation());
  // One collider on the body's own object, centred on it: use its shape as it is. Cheaper contacts, and
  // Bullet sweeps only convex body shapes for continuous detection, never compounds.
  rec.directShape = false;
  if (rec.children.size() == 1) {
    const ColliderRecord& only = _colliders[rec.children.front()];
    rec.directShape = &only.collider->GetGameObject() == &rb.GetGameObject() &&
                      ColliderLocalCenter(*only.collider) == glm::vec3(0.0F) && only.shape.shape->isConvex();
  }
  if (rec.directShape) {
    // The body will use this collider's shape directly, so ResolveCollider answers with the first
    // child without looking at an index.
    ColliderRecord& only = _colliders[rec.children.front()];
    only.childIndex = 0;
    only.syncedVersion = only.collider->GetGameObject().GetTransform().Version();
  } else if (!rec.children.empty()) {
    rec.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(rec.children.size()));
    for (std::size_t k = 0; k < rec.children.size(); ++k) {
      ColliderRecord& cr = _colliders[rec.children[k]];
      // A non-finite body pose would spread into every child offset, so the children sit at the
      // body's origin instead.
      const btTransform local = finitePose ? ChildLocalPose(rec, cr) : btTransform::getIdentity();
      rec.compound->addChildShape(local, cr.shape.shape.get());
      // The position in the children list equals the compound's child index. ResolveCollider and
      // TeleportMovedBodies rely on the two staying the same.
      cr.childIndex = static_cast<int>(k);
      cr.syncedVersion = cr.collider->GetGameObject().GetTransform().Version();
    }
  }
  rec.hasShape = rec.directShape || rec.compound != nullptr;
  btCollisionShape* shape = _emptyShape.get();
  if (rec.directShape) {
    shape = _colliders[rec.children.front()].shape.shape.get();
  } else if (rec.compound) {
    shape = rec.compound.get();
  }

  const auto mass = static_cast<btScalar>(rb.Mass());
  if (!rec.body) {
    // Built with the right shape and inertia from the start; the remaining settings follow in
    // ApplySettings.
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, BodyInertia(rec, mass));
    info.m_friction = kFriction;
    rec.body = std::make_unique<btRigidBody>(info);
    rec.body->setUserIndex(static_cast<int>(index));
    rec.body->setUserIndex2(kKindBody);
  } else {
    rec.body->setCollisionShape(shape);
  }
  // A body that was already dynamic keeps the pose and velocity Bullet has for it.
  if (rec.builtKinematic) {
    // New, or coming from kinematic: start at the Transform with the velocity the component holds.
    btTransform pose = btTransform::getIdentity();
    if (finitePose) {
      pose = ToBt(t.Rotation(), t.Position());
    } else {
      Log::Format(LogChannel::Warning, "Rigidbody on '{0}' has a non-finite pose; it starts at the origin",
                  rb.GetGameObject().Name());
    }
    rec.body->setWorldTransform(pose);
    rec.body->setInterpolationWorldTransform(pose);
    rec.body->setLinearVelocity(ToBt(rb._velocity));
    rec.body->setAngularVelocity(ToBt(rb._angularVelocity));
  }
  rec.builtKinematic = false;
  // Settings come after the shape and before the body enters the world, so its first step already
  // has the right mass, gravity and freedoms.
  ApplySettings(rec);
  AddBodyToWorld(rec);
  rec.syncedVersion = t.Version();
  WatchBody(index, true);
}

// Lists the built dynamic bodies, shallowest first. A stable sort keeps equal depths in index
// order, so the processing order does not vary between runs of the same setup.
void PhysicsScene::RebuildOrder() {
  _orderDirty = false;
  _dynamicOrder.clear();
  for (std::uint32_t b = 0; b < _bodies.size(); ++b) {
    const BodyRecord& rec = _bodies[b];
    if (rec.alive && rec.body && !rec.builtKinematic) _dynamicOrder.push_back(b);
  }
  // Parents before children: a child's pose written back last is the one that stays.
  std::stable_sort(_dynamicOrder.begin(), _dynamicOrder.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return _bodies[a].depth < _bodies[b].depth; });
}

// --- Step --------------------------------------------------------------------------

void PhysicsScene::Step(float dt) {
  // Advances the simulation once: changes go in, Bullet steps, poses come out, and triggers are
  // tested last. A dt that is zero, negative or not finite is ignored, because the damping and the
  // solver cannot work with it.
  if (!(dt > 0.0F) || !std::isfinite(dt)) return;
  Flush();
  // Moves requested on the components are written to the transforms before changes are collected,
  // so this same step sees them.
  ApplyMoves();
  DetectChanges();
  // DetectChanges may have marked records for rescaling or a new parent, and those are rebuilt
  // before any pose is pushed to them.
  Flush();
  SyncStandalonePoses(false);
  TeleportMovedBodies(false);
  ApplyForcesAndFreezes(dt);

  // With a maximum of 0 substeps, Bullet runs one step of exactly dt instead of collecting time
  // into fixed steps.
  _world->stepSimulation(static_cast<btScalar>(dt), 0, static_cast<btScalar>(dt));
  WriteBack();

  // Triggers riding on dynamic bodies follow them, the bodies the step moved get fresh bounds (the
  // broadphase adds their new pairs at once), then trigger pairs are tested at the final poses.
  if (_bodiesWritten) {
    // WriteBack has moved transforms, and with them the triggers below those bodies; this second
    // pass picks those changes up.
    SyncStandalonePoses(false);
    for (std::uint32_t b : _dynamicOrder) {
      BodyRecord& rec = _bodies[b];
      // Bullet computed its bounds before moving the bodies, so without this the trigger pairs
      // would be looked up at the old positions.
      if (rec.alive && rec.inWorld && rec.body->isActive()) _world->updateSingleAabb(rec.body.get());
    }
  }
  UpdateTriggers();
}

void PhysicsScene::SyncTransforms() {
  // Does the incoming half of a step without moving or simulating anything. Bounds of all moved
  // objects are refreshed at once, because no collision pass follows to do it before the next
  // query.
  Flush();
  DetectChanges();
  Flush();
  SyncStandalonePoses(true);
  PoseStaleTriggers();
  TeleportMovedBodies(true);
}

void PhysicsScene::ApplyMoves() {
  for (BodyRecord& rec : _bodies) {
    if (!rec.alive) continue;
    Rigidbody& rb = *rec.rigidbody;
    if (rb._isKinematic && rb._pending.any) rb._pending = {};  // forces do not move kinematic bodies
    if (!rb._movePosition && !rb._moveRotation) continue;
    Transform& t = rb.GetGameObject().GetTransform();
    if (rb._movePosition && rb._moveRotation) {
      t.SetPositionAndRotation(*rb._movePosition, *rb._moveRotation);
    } else if (rb._movePosition) {
      t.SetPosition(*rb._movePosition);
    } else {
      t.SetRotation(*rb._moveRotation);
    }
    // A requested move is used up by one step; it is not repeated on the next.
    rb._movePosition.reset();
    rb._moveRotation.reset();
  }
}

// Links a transform to a record and adds one watcher to it. The same transform can have several
// records, each with its own watcher, so every Watch needs a matching Unwatch.
void PhysicsScene::Watch(Transform& t, bool body, std::uint32_t index) {
  Watchers& watchers = _watched[&t];
  (body ? watchers.bodies : watchers.colliders).push_back(index);
  t.AddWatcher();
}

void PhysicsScene::Unwatch(Transform& t, bool body, std::uint32_t index) {
  auto it = _watched.find(&t);
  if (it == _watched.end()) return;
  std::vector<std::uint32_t>& records = body ? it->second.bodies : it->second.colliders;
  auto found = std::find(records.begin(), records.end(), index);
  // The watcher is taken off only when the record was really listed, so a repeated Unwatch cannot
  // lower the count for the others.
  if (found == records.end()) return;
  records.erase(found);
  t.RemoveWatcher();
  if (it->second.colliders.empty() && it->second.bodies.empty()) _watched.erase(it);
}

void PhysicsScene::WatchBody(std::uint32_t index, bool watch) {
  BodyRecord& rec = _bodies[index];
  // Does nothing when the state already matches, so rebuilding a body again does not add a second
  // watcher.
  if (rec.watched == watch || rec.transform == nullptr) return;
  rec.watched = watch;
  if (watch) {
    Watch(*rec.transform, true, index);
  } else {
    Unwatch(*rec.transform, true, index);
  }
}

const PhysicsScene::Watchers* PhysicsScene::WatchersOf(const Transform* t) const {
  auto it = _watched.find(t);
  return it != _watched.end() ? &it->second : nullptr;
}

// Fetches the scene's changed transforms into the shared list. They stay there until
// SyncStandalonePoses clears it, so several passes can look at the same changes.
void PhysicsScene::CollectChanges() {
  if (_changeSource != nullptr) _changeSource->TakeChangedTransforms(_changed);
}

// Only the records of changed transforms are looked at: the scene queues a watched transform when its
// pose, parent or scale changes or its object's layer does.
void PhysicsScene::DetectChanges() {
  CollectChanges();
  for (const Transform* changed : _changed) {
    // The pointer serves only as a key here. The records hold the transform that is read, so an
    // entry whose records are gone is passed over without being touched.
    const Watchers* watchers = WatchersOf(changed);
    if (watchers == nullptr) continue;
    for (const std::uint32_t i : watchers->colliders) {
      ColliderRecord& rec = _colliders[i];
      if (!rec.alive || rec.dirty) continue;
      // Comes before the version test, so a change of layer is handled even when the pose version
      // is the same.
      SyncColliderLayer(rec);
      const Transform& t = *rec.transform;
      if (t.Version() == rec.syncedVersion) continue;
      if (t.Parent() != rec.parent) {
        // Re-parented: it may belong to another body now.
        _attachmentsDirty = true;
        MarkColliderDirtyAt(i);
        continue;
      }
      // A collider left out for a non-finite pose has no Bullet object to move, so it goes through
      // a full rebuild to try again.
      const bool waitingForPose = rec.poseRejected && rec.placement == Placement::None;
      const glm::vec3 scale = t.LossyScale();
      // Meshes compare the signed scale and other shapes the absolute one. A box going from scale
      // (2, 1, 1) to (-2, 1, 1) is left alone, while a mesh is rebuilt mirrored.
      if (waitingForPose || !SameScale(rec.isMesh ? scale : glm::abs(scale), rec.shape.scale)) MarkColliderDirtyAt(i);
    }
    for (const std::uint32_t b : watchers->bodies) {
      BodyRecord& rec = _bodies[b];
      if (!rec.alive || rec.dirty) continue;
      SyncBodyLayer(rec);
      // A new parent can change the body's depth in the order and the owner of the colliders
      // around it, so both are worked out again.
      if (rec.transform->Parent() != rec.parent) {
        _attachmentsDirty = true;
        MarkBodyDirtyAt(static_cast<int>(b));
      }
    }
  }
}

void PhysicsScene::SyncColliderLayer(ColliderRecord& rec) {
  const int layer = rec.transform->GetGameObject().Layer();
  if (layer == rec.layer) return;
  rec.layer = layer;
  // The layer decides the tree and the pairs, and both are fixed when the proxy is created, so the
  // object is taken out and added again. A part of a dynamic body needs nothing: the body pairs by
  // its own object's layer, and queries read the collider's layer directly.
  if (rec.placement == Placement::Standalone) {
    RemoveStandaloneFromWorld(rec);
    AddStandaloneToWorld(rec);
  }
}

void PhysicsScene::SyncBodyLayer(BodyRecord& rec) {
  const int layer = rec.transform->GetGameObject().Layer();
  if (layer == rec.layer) return;
  rec.layer = layer;
  if (rec.inWorld) {
    _world->removeRigidBody(rec.body.get());
    _world->addRigidBody(rec.body.get());
  }
}

// Applies layer changes ahead of a query without touching poses. The cursor remembers how much of
// the list was handled, so repeated queries look only at new entries while the list waits for the
// next full sync.
void PhysicsScene::SyncLayers() {
  CollectChanges();
  for (; _layersSynced < _changed.size(); ++_layersSynced) {
    const Watchers* watchers = WatchersOf(_changed[_layersSynced]);
    if (watchers == nullptr) continue;
    for (const std::uint32_t i : watchers->colliders) {
      ColliderRecord& rec = _colliders[i];
      if (rec.alive && !rec.dirty) SyncColliderLayer(rec);
    }
    for (const std::uint32_t b : watchers->bodies) {
      BodyRecord& rec = _bodies[b];
      if (rec.alive && !rec.dirty) SyncBodyLayer(rec);
    }
  }
}

// Tells the broadphase which tree an object goes into and which layer it pairs as. Standalone
// colliders use their layer for both; dynamic bodies share one tree, because their colliders can
// sit on different layers.
LayeredBroadphase::Placement PhysicsScene::BroadphasePlacement(const btCollisionObject& o) const {
  const int index = o.getUserIndex();
  if (index < 0) return {};
  if (o.getUserIndex2() == kKindCollider && static_cast<std::size_t>(index) < _colliders.size()) {
    const int layer = _colliders[static_cast<std::size_t>(index)].layer;
    return {layer, layer};
  }
  if (o.getUserIndex2() == kKindBody && static_cast<std::size_t>(index) < _bodies.size()) {
    return {LayeredBroadphase::kBodyTree, _bodies[static_cast<std::size_t>(index)].layer};
  }
  return {};
}

// The last pass over the list of changes: it poses the standalone objects, then empties the list
// and resets the layer cursor. DetectChanges has to run earlier, or it would miss those changes.
void PhysicsScene::SyncStandalonePoses(bool updateAllAabbs) {
  CollectChanges();
  for (const Transform* changed : _changed) {
    const Watchers* watchers = WatchersOf(changed);
    if (watchers == nullptr) continue;
    for (const std::uint32_t i : watchers->colliders) SyncStandalonePose(_colliders[i], updateAllAabbs);
  }
  _changed.clear();
  _layersSynced = 0;
}

void PhysicsScene::SyncStandalonePose(ColliderRecord& rec, bool updateAllAabbs) {
  if (!rec.alive || rec.placement != Placement::Standalone) return;
  const Transform& t = *rec.transform;
  if (t.Version() == rec.syncedVersion) return;
  // Only triggers that are asleep use loose bounds; awake objects are refreshed by the collision
  // pass.
  const bool sleepingTrigger = rec.isTrigger && !rec.object->isActive();
  if (sleepingTrigger && rec.reach > 0 && rec.hasLooseBounds && !updateAllAabbs) {
    // Still inside its loose bounds wherever it is turned: nothing new can pair with it, and what it
    // already pairs with poses it before the trigger pass.
    const glm::vec3 position = t.Position();
    const btVector3 centre = ToBt(position);
    // The threshold is included because the trigger's exact bounds are widened by the same amount
    // in UpdateTriggerBounds.
    const btScalar r = rec.reach + gContactBreakingThreshold;
    const btVector3 extent(r, r, r);
    if (IsFinite(position) && InsideLoose(rec, centre - extent, centre + extent)) {
      // Kept up to date even though the pose is put off, so the next refresh measures the movement
      // since the last sync and not since the last refresh.
      rec.lastCentre = centre;
      rec.poseStale = true;
      _anyPoseStale = true;
      return;
    }
  }
  // A rejected pose leaves the object where it was, so its bounds are still right.
  if (!PoseFromTransform(rec)) return;
  if (rec.isTrigger) UpdateTriggerBounds(rec);
  // Awake kinematic objects get fresh bounds in every collision pass; the sleeping ones only here.
  if (sleepingTrigger) {
    RefreshTriggerBounds(rec, rec.boundsMin, rec.boundsMax);
  } else if (updateAllAabbs || rec.object->isStaticObject()) {
    _world->updateSingleAabb(rec.object.get());
  }
}

bool PhysicsScene::PoseFromTransform(ColliderRecord& rec) {
  // The version is noted even when the pose turns out non-finite; the same bad pose is not tried
  // again until the transform changes.
  rec.syncedVersion = rec.transform->Version();
  rec.poseStale = false;
  const btTransform pose = ColliderWorldPose(rec);
  if (!IsFinite(pose)) {
    LogOnce(rec.poseRejected, fmt::format("Collider on '{0}' was moved to a non-finite position or rotation; it "
                                          "keeps its last pose",
                                          rec.collider->GetGameObject().Name()));
    return false;
  }
  rec.poseRejected = false;
  rec.object->setWorldTransform(pose);
  return true;
}

// Gives a trigger whose pose was put off its real pose and bounds. It does nothing for one that is
// current, so it can be called freely before a test.
void PhysicsScene::PoseStaleTrigger(ColliderRecord& rec) {
  if (!rec.poseStale) return;
  if (!PoseFromTransform(rec)) return;
  UpdateTriggerBounds(rec);
  RefreshTriggerBounds(rec, rec.boundsMin, rec.boundsMax);
}

// Run before queries that accept triggers, as those test exact shapes. The flag saves walking the
// whole table when no pose was put off since the last call.
void PhysicsScene::PoseStaleTriggers() {
  if (!_anyPoseStale) return;
  _anyPoseStale = false;
  for (ColliderRecord& rec : _colliders) {
    if (rec.alive && rec.placement == Placement::Standalone) PoseStaleTrigger(rec);
  }
}

void PhysicsScene::UpdateTriggerBounds(ColliderRecord& rec) {
  rec.object->getCollisionShape()->getAabb(rec.object->getWorldTransform(), rec.boundsMin, rec.boundsMax);
  const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  // Widened by the contact threshold, so that bounds which barely touch still reach the exact
  // shape test.
  rec.boundsMin -= threshold;
  rec.boundsMax += threshold;
}

// Gives tight, slightly widened bounds for the test before the exact one. Triggers have theirs
// stored; for other objects they are computed from the current pose.
void PhysicsScene::PairBounds(const btCollisionObject& o, btVector3& min, btVector3& max) const {
  const int index = o.getUserIndex();
  if (o.getUserIndex2() == kKindCollider && index >= 0) {
    const ColliderRecord& rec = _colliders[static_cast<std::size_t>(index)];
    if (rec.isTrigger) {
      min = rec.boundsMin;
      max = rec.boundsMax;
      return;
    }
  }
  o.getCollisionShape()->getAabb(o.getWorldTransform(), min, max);
  const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  min -= threshold;
  max += threshold;
}

// Without loose bounds the answer is false, which makes the caller set new ones.
bool PhysicsScene::InsideLoose(const ColliderRecord& rec, const btVector3& min, const btVector3& max) {
  return rec.hasLooseBounds && rec.looseMin.x() <= min.x() && rec.looseMin.y() <= min.y() &&
         rec.looseMin.z() <= min.z() && max.x() <= rec.looseMax.x() && max.y() <= rec.looseMax.y() &&
         max.z() <= rec.looseMax.z();
}

// Renews the trigger's entry in the broadphase only when it has left its loose bounds. The caller
// has set the object's pose and exact bounds before.
void PhysicsScene::RefreshTriggerBounds(ColliderRecord& rec, const btVector3& tightMin, const btVector3& tightMax) {
  // A centred trigger keeps its whole reach inside its loose bounds, so a step can tell it stays inside
  // from its position alone; the others keep their exact bounds inside.
  btVector3 min = tightMin;
  btVector3 max = tightMax;
  if (rec.reach > 0) {
    const btVector3 origin = rec.object->getWorldTransform().getOrigin();
    const btScalar r = rec.reach + gContactBreakingThreshold;
    min = origin - btVector3(r, r, r);
    max = origin + btVector3(r, r, r);
  }
  const btVector3 centre = (min + max) * btScalar(0.5);
  // With no earlier bounds there is no earlier centre to measure from, so the first bounds reach
  // out equally on each side.
  const btVector3 motion = rec.hasLooseBounds ? centre - rec.lastCentre : btVector3(0, 0, 0);
  rec.lastCentre = centre;
  if (InsideLoose(rec, min, max)) return;
  // A trigger moving steadily (a log in a stack) reaches a few moves ahead, so the tree is updated and
  // searched for new pairs every few steps instead of every step. Pairs are found from these loose
  // bounds; whether a pair overlaps is read from the exact shapes.
  constexpr btScalar kMovesAhead = 8;
  constexpr btScalar kSlack = btScalar(0.1);
  for (int axis = 0; axis < 3; ++axis) {
    // A trigger moving 0.05 per sync along x gets 0.4 ahead plus 0.1 slack on its positive side,
    // and only the 0.1 slack behind. On an axis without movement both sides grow by 0.1.
    const btScalar ahead = motion[axis] * kMovesAhead;
    min[axis] += std::min(ahead, btScalar(0)) - kSlack;
    max[axis] += std::max(ahead, btScalar(0)) + kSlack;
  }
  rec.looseMin = min;
  rec.looseMax = max;
  rec.hasLooseBounds = true;
  // Finds new pairs at once when the bounds have left the tree's leaf. UpdateTriggers allows for
  // this happening while it walks the pair list.
  _broadphase->setAabb(rec.object->getBroadphaseHandle(), min, max, _dispatcher.get());
}

void PhysicsScene::TeleportMovedBodies(bool updateAabbs) {
  for (std::uint32_t b : _dynamicOrder) {
    BodyRecord& rec = _bodies[b];
    if (!rec.alive || !rec.inWorld) continue;
    btRigidBody& body = *rec.body;
    Transform& t = rec.rigidbody->GetGameObject().GetTransform();
    bool moved = false;
    // WriteBack notes the version after its own writes, so a different one means that something
    // else moved the object.
    if (t.Version() != rec.syncedVersion) {
      const glm::vec3 position = t.Position();
      const glm::quat rotation = t.Rotation();
      if (IsFinite(position) && IsFinite(rotation)) {
        const btTransform pose = ToBt(rotation, position);
        // Puts the body at the new pose but leaves its velocity alone, so a falling body goes on
        // falling from its new place.
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        // The world-space inertia depends on the rotation, which has just changed.
        body.updateInertiaTensor();
        body.activate(true);
        rec.poseRejected = false;
        moved = true;
      } else {
        LogOnce(rec.poseRejected, fmt::format("Rigidbody on '{0}' was moved to a non-finite position or rotation; "
                                              "it is put back where it was",
                                              rec.rigidbody->GetGameObject().Name()));
        // Overwrites the bad transform with the body's last pose, so that children and game code
        // do not go on reading non-finite values.
        const btTransform& pose = body.getWorldTransform();
        t.SetPositionAndRotation(ToGlm(pose.getOrigin()), ToGlm(pose.getRotation()));
      }
      // Read after the possible write above, so that correction is not taken for another move.
      rec.syncedVersion = t.Version();
    }
    // Colliders on child objects moved relative to the body.
    bool childMoved = false;
    for (std::size_t k = 0; k < rec.children.size(); ++k) {
      ColliderRecord& cr = _colliders[rec.children[k]];
      const std::uint64_t version = cr.collider->GetGameObject().GetTransform().Version();
      if (version == cr.syncedVersion) continue;
      cr.syncedVersion = version;
      if (!rec.compound) continue;  // a direct shape sits on the body's origin by construction
      const btTransform local = ChildLocalPose(rec, cr);
      if (!IsFinite(local)) continue;
      // The false puts off recomputing the compound's bounds, which is then done once after the
      // loop instead of for each child.
      rec.compound->updateChildTransform(static_cast<int>(k), local, false);
      childMoved = true;
    }
    if (childMoved) rec.compound->recalculateLocalAabb();
    // Wanted when a query follows; before a step the collision pass refreshes the bounds, as moved
    // bodies are awake.
    if (updateAabbs && (moved || childMoved)) _world->updateSingleAabb(&body);
  }
}

void PhysicsScene::ApplyForcesAndFreezes(float dt) {
  for (std::uint32_t b : _dynamicOrder) {
    BodyRecord& rec = _bodies[b];
    if (!rec.alive || !rec.inWorld) continue;
    btRigidBody& body = *rec.body;
    Rigidbody& rb = *rec.rigidbody;
    Rigidbody::PendingForces& p = rb._pending;
    if (p.any) {
      // With a mass of 2, an impulse of 4 adds 2 m/s. An acceleration of 10 over a dt of 0.02 adds
      // 0.2 m/s whatever the mass, and a velocity change is added as it is.
      const float inverseMass = 1.0F / rb.Mass();
      body.setLinearVelocity(body.getLinearVelocity() +
                             ToBt(p.velocityChange + p.impulse * inverseMass + p.acceleration * dt));
      // Force and torque are handed to Bullet, which applies them over the coming step; the
      // impulses and velocity changes act at once.
      body.applyCentralForce(ToBt(p.force));
      body.setAngularVelocity(body.getAngularVelocity() + ToBt(p.angularVelocityChange + p.angularAcceleration * dt));
      body.applyTorqueImpulse(ToBt(p.angularImpulse));
      body.applyTorque(ToBt(p.torque));
      body.activate(true);
      p = {};
    }
    // Setting a velocity directly bypasses the axis factors, so movement along a frozen axis is
    // removed here before the step can use it.
    body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
    body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
    // The damping that matches a given drag depends on dt, so it is worked out again for each
    // step.
    body.setDamping(DragToDamping(rb.Drag(), dt), DragToDamping(rb.AngularDrag(), dt));
    const btTransform& pose = body.getWorldTransform();
    // WriteBack returns to this pose if the step fails, and takes the values of frozen axes from
    // it.
    rec.stepStartPosition = ToGlm(pose.getOrigin());
    rec.stepStartRotation = pose.getRotation();
    // A body can fall asleep during the step, and WriteBack still has to write the pose it came to
    // rest in.
    rec.wasActive = body.isActive();
  }
}

// Copies the poses after a step to the transforms, correcting them where needed. Bodies come
// parents first, so a child body's own pose is written after its parent has moved it.
void PhysicsScene::WriteBack() {
  _bodiesWritten = false;
  for (std::uint32_t b : _dynamicOrder) {
    BodyRecord& rec = _bodies[b];
    if (!rec.alive || !rec.inWorld) continue;
    btRigidBody& body = *rec.body;
    const Rigidbody& rb = *rec.rigidbody;
    btTransform pose = body.getWorldTransform();
    bool reset = false;
    if (!IsFinite(pose) || !IsFinite(body.getLinearVelocity()) || !IsFinite(body.getAngularVelocity())) {
      Log::Format(LogChannel::Error,
                  "Rigidbody on '{0}': the step produced a non-finite state; it is stopped where "
                  "the step began",
                  rb.GetGameObject().Name());
      // The step's result cannot be used in part, so the body goes back to its starting pose with
      // no velocity.
      pose = btTransform(rec.stepStartRotation, ToBt(rec.stepStartPosition));
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
      reset = true;
    }
    const RigidbodyConstraints c = rb.Constraints();
    if (c != RigidbodyConstraints::None) {
      // Frozen axes hold their value exactly; the solver's position correction would otherwise creep.
      btVector3 origin = pose.getOrigin();
      if (HasAll(c, RigidbodyConstraints::FreezePositionX)) origin.setX(static_cast<btScalar>(rec.stepStartPosition.x));
      if (HasAll(c, RigidbodyConstraints::FreezePositionY)) origin.setY(static_cast<btScalar>(rec.stepStartPosition.y));
      if (HasAll(c, RigidbodyConstraints::FreezePositionZ)) origin.setZ(static_cast<btScalar>(rec.stepStartPosition.z));
      pose.setOrigin(origin);
      // The rotation is put back only when all the FreezeRotation flags are set. With a single
      // frozen axis, the angular factor does the holding.
      if (HasAll(c, RigidbodyConstraints::FreezeRotation)) pose.setRotation(rec.stepStartRotation);
      reset = true;
    }
    if (reset) {
      // Bullet keeps its own pose, so a corrected one must be written back or the next step would
      // start from the uncorrected one.
      body.setWorldTransform(pose);
      body.setInterpolationWorldTransform(pose);
    }
    // A body that slept through the whole step has not moved; leaving its transform alone avoids
    // reporting changes that did not happen.
    if (rec.wasActive || body.isActive()) {
      rec.rigidbody->GetGameObject().GetTransform().SetPositionAndRotation(ToGlm(pose.getOrigin()),
                                                                           ToGlm(pose.getRotation()));
      _bodiesWritten = true;
    }
  }
  // Versions last: writing a parent moves its children, which must not look like moves by game code.
  for (std::uint32_t b : _dynamicOrder) {
    BodyRecord& rec = _bodies[b];
    if (!rec.alive || !rec.inWorld) continue;
    rec.syncedVersion = rec.rigidbody->GetGameObject().GetTransform().Version();
    for (std::uint32_t child : rec.children) {
      ColliderRecord& cr = _colliders[child];
      cr.syncedVersion = cr.collider->GetGameObject().GetTransform().Version();
    }
  }
}

// --- Triggers ------------------------------------------------------------------------

void PhysicsScene::UpdateTriggers() {
  // Finds the trigger pairs that overlap after the step, compares them with the previous set, and
  // sends the difference as events. Each broadphase pair goes through its bounds first and then
  // the exact shapes.
  _scratchPairs.clear();
  btBroadphasePairArray& pairs = _broadphase->getOverlappingPairCache()->getOverlappingPairArray();
  // Index loop, the size read each time: a stale trigger posed here may renew its loose bounds and so
  // add pairs, which are then met further on.
  for (int i = 0; i < pairs.size(); ++i) {
    const auto* o0 = static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
    if (!IsTriggerObject(o0) && !IsTriggerObject(o1)) continue;
    if (!_dispatcher->needsCollision(o0, o1)) continue;
    // Triggers left stale get their exact pose before they are tested.
    for (const btCollisionObject* o : {o0, o1}) {
      if (o->getUserIndex2() != kKindCollider || o->getUserIndex() < 0) continue;
      ColliderRecord& rec = _colliders[static_cast<std::size_t>(o->getUserIndex())];
      if (rec.poseStale && rec.alive) PoseStaleTrigger(rec);
    }
    btVector3 min0;
    btVector3 max0;
    btVector3 min1;
    btVector3 max1;
    PairBounds(*o0, min0, max0);
    PairBounds(*o1, min1, max1);
    // The broadphase pairs come from loose bounds, so many are not really close. This cheap test
    // drops them before the exact shape test.
    if (!TestAabbAgainstAabb2(min0, max0, min1, max1)) continue;
    // Triggers are standalone objects; only a dynamic body's compound is split, one test per child.
    const btCollisionObject* whole = o0;
    const btCollisionObject* split = o1;
    if (o0->getCollisionShape()->isCompound()) std::swap(whole, split);
    const btCollisionShape& wholeShape = *whole->getCollisionShape();
    const btCollisionShape& splitShape = *split->getCollisionShape();
    const int children = splitShape.isCompound() ? static_cast<const btCompoundShape&>(splitShape).getNumChildShapes() : 1;
    for (int k = 0; k < children; ++k) {
      const btCollisionShape* part = &splitShape;
      // A plain shape is tested at the object's pose; for a compound, the child's own offset is
      // applied on top below.
      btTransform partPose = split->getWorldTransform();
      if (splitShape.isCompound()) {
        const auto& compound = static_cast<const btCompoundShape&>(splitShape);
        part = compound.getChildShape(k);
        partPose = partPose * compound.getChildTransform(k);
      }
      if (!ShapesOverlap(wholeShape, whole->getWorldTransform(), *part, partPose)) continue;
      const int a = ResolveCollider(whole, -1);
      // The loop index is the compound's child index, which ResolveCollider maps to the collider;
      // a plain shape passes -1.
      const int b = ResolveCollider(split, splitShape.isCompound() ? k : -1);
      if (a < 0 || b < 0 || a == b) continue;
      const bool triggerA = _colliders[static_cast<std::size_t>(a)].isTrigger;
      const bool triggerB = _colliders[static_cast<std::size_t>(b)].isTrigger;
      if (!triggerA && !triggerB) continue;
      // Puts the trigger first, or the lower index when both are triggers, so a pair has the same
      // key in each step. Trigger 9 with solid 4 gives (9, 4), and triggers 9 and 4 give (4, 9).
      const bool aFirst = triggerA && (!triggerB || a < b);
      TriggerPairSet::Pair p;
      p.first = static_cast<std::uint32_t>(aFirst ? a : b);
      p.second = static_cast<std::uint32_t>(aFirst ? b : a);
      _scratchPairs.push_back(p);
    }
  }
  _entered.clear();
  _exited.clear();
  _pairs.Update(_scratchPairs, _entered, _exited);
  if (_entered.empty() && _exited.empty()) return;
  std::vector<TriggerEvent> events;
  events.reserve(_entered.size() + _exited.size());
  // Exits come before enters, so a handler hears that one collider has left before it hears of the
  // next. The list is complete before the first handler runs, because handlers can remove
  // colliders and clear the records MakeEvent reads.
  for (const auto& e : _exited) {
    if (e.delivered) events.push_back(MakeEvent(false, e.pair));
  }
  for (const auto& p : _entered) events.push_back(MakeEvent(true, p));
  Deliver(events);
}

// Holds the colliders weakly and the pair by key, so the event stays usable when a record is freed
// or reused before its turn.
PhysicsScene::TriggerEvent PhysicsScene::MakeEvent(bool enter, const TriggerPairSet::Pair& pair) const {
  TriggerEvent e;
  e.enter = enter;
  e.key = pair.Key();
  e.first = _colliders[pair.first].weak;
  e.second = _colliders[pair.second].weak;
  return e;
}

// Sends the events one at a time. The depth counter makes RemoveCollider queue its exits while a
// handler runs, and they are sent right after the current event, before the next one.
void PhysicsScene::Deliver(std::vector<TriggerEvent>& events) {
  ++_deliveryDepth;
  for (const TriggerEvent& e : events) {
    DeliverOne(e);
    DrainPendingExits();
  }
  --_deliveryDepth;
}

void PhysicsScene::DrainPendingExits() {
  while (!_pendingExits.empty()) {
    std::vector<TriggerEvent> batch;
    // The batch is swapped out first, because its handlers can remove more colliders and add to
    // the list; the loop goes on until none are left.
    batch.swap(_pendingExits);
    for (const TriggerEvent& e : batch) DeliverOne(e);
  }
}

void PhysicsScene::DeliverOne(const TriggerEvent& e) {
  // An enter whose pair ended before its turn (a collider removed by an earlier handler) is dropped.
  if (e.enter && !_pairs.MarkDelivered(e.key)) return;
  Collider* first = e.first.Get();
  Collider* second = e.second.Get();
  if (first == nullptr || second == nullptr) return;
  DeliverToSide(*first, *second, e.enter);
  // The first side's handlers may have destroyed either collider, so both are looked up again
  // before the second side hears of the event.
  first = e.first.Get();
  second = e.second.Get();
  if (first == nullptr || second == nullptr) return;
  DeliverToSide(*second, *first, e.enter);
}

// Calls the hooks on the collider's own object, then on the object of its Rigidbody when that is a
// different one. A collider on the body's object is told once, not twice.
void PhysicsScene::DeliverToSide(Collider& self, Collider& other, bool enter) {
  const Weak<Collider> otherWeak(&other);
  GameObject& own = self.GetGameObject();
  Rigidbody* body = self.AttachedRigidbody();
  const Weak<GameObject> targets[2] = {
      Weak<GameObject>(&own),
      Weak<GameObject>((body != nullptr && &body->GetGameObject() != &own) ? &body->GetGameObject() : nullptr)};
  for (const Weak<GameObject>& target : targets) {
    // Index loop, re-checked after every call: handlers may add components or tear objects down.
    for (std::size_t i = 0;; ++i) {
      GameObject* obj = target.Get();
      if (obj == nullptr || !obj->ActiveInHierarchy() || obj->IsDestroyPending()) break;
      // Fetched again on each turn, as a handler may have added or removed components.
      const auto& components = obj->Components();
      if (i >= components.size()) break;
      Component& component = *components[i];
      if (component.IsDestroyPending()) continue;
      Collider* o = otherWeak.Get();
      // Without the other collider there is nothing left to report, so the second target is
      // skipped as well.
      if (o == nullptr) return;
      if (enter) {
        ComponentHooks::TriggerEnter(component, *o);
      } else {
        ComponentHooks::TriggerExit(component, *o);
      }
    }
  }
}

// --- Filters ----------------------------------------------------------------------------

int PhysicsScene::ResolveCollider(const btCollisionObject* o, int childIndex) const {
  const int index = o->getUserIndex();
  if (index < 0) return -1;
  if (o->getUserIndex2() == kKindCollider) {
    return static_cast<std::size_t>(index) < _colliders.size() && _colliders[static_cast<std::size_t>(index)].alive
               ? index
               : -1;
  }
  if (o->getUserIndex2() == kKindBody && static_cast<std::size_t>(index) < _bodies.size()) {
    const BodyRecord& rec = _bodies[static_cast<std::size_t>(index)];
    if (rec.directShape) return static_cast<int>(rec.children.front());
    if (childIndex < 0 || static_cast<std::size_t>(childIndex) >= rec.children.size()) return -1;
    return static_cast<int>(rec.children[static_cast<std::size_t>(childIndex)]);
  }
  return -1;
}

bool PhysicsScene::QueryAccepts(int colliderIndex, LayerMask mask, QueryTriggerInteraction triggers) const {
  const ColliderRecord& rec = _colliders[static_cast<std::size_t>(colliderIndex)];
  if (!rec.alive) return false;
  if (rec.isTrigger && triggers != QueryTriggerInteraction::Collide) return false;
  // Reads the layer from the component, so parts of a dynamic body are filtered by their present
  // layer.
  return mask.Contains(rec.collider->Layer());
}

bool PhysicsScene::QueryMayHit(const btCollisionObject* o, LayerMask mask, QueryTriggerInteraction triggers) const {
  const int index = o->getUserIndex();
  if (index < 0) return false;
  if (o->getUserIndex2() == kKindCollider) return QueryAccepts(index, mask, triggers);
  // The body is let through as a whole; which of its colliders was hit, and whether the mask
  // accepts it, is decided per hit.
  if (o->getUserIndex2() == kKindBody) return _bodies[static_cast<std::size_t>(index)].hasShape;
  return false;
}

// Decides which objects may become a broadphase pair. A trigger without a Rigidbody does not pair
// with a static collider, and two solids pair only if one is dynamic, so kinematic against static
// is left out.
bool PhysicsScene::ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const {
  struct Info {
    int body = -1;
    int layer = 0;
    bool trigger = false;
    bool dynamic = false;
    bool hasShape = false;
  };
  auto info = [this](const btCollisionObject* o) {
    Info out;
    const int index = o->getUserIndex();
    // An object without a record keeps hasShape false and is refused below.
    if (index < 0) return out;
    if (o->getUserIndex2() == kKindCollider) {
      const ColliderRecord& rec = _colliders[static_cast<std::size_t>(index)];
      // The body index of an attached collider is the same number its body has as an object, which
      // lets the comparison below recognise parts of one body.
      out = Info{rec.body, rec.layer, rec.isTrigger, false, true};
    } else if (o->getUserIndex2() == kKindBody) {
      const BodyRecord& rec = _bodies[static_cast<std::size_t>(index)];
      out = Info{index, rec.layer, false, true, rec.hasShape};
    }
    return out;
  };
  const Info ia = info(a);
  const Info ib = info(b);
  if (!ia.hasShape || !ib.hasShape) return false;
  if (ia.body >= 0 && ia.body == ib.body) return false;  // parts of one body never touch each other
  if (IgnoresLayerCollision(ia.layer, ib.layer)) return false;
  // As in the usual game engines, a trigger reports only when at least one side has a Rigidbody.
  if (ia.trigger || ib.trigger) return ia.body >= 0 || ib.body >= 0;
  // Solid pairs matter only when something can be pushed.
  return ia.dynamic || ib.dynamic;
}

// --- Queries ------------------------------------------------------------------------------

bool PhysicsScene::PrepareQuery(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                const char* query, glm::vec3& unitDirection, float& distance) {
  // An infinite distance is allowed and cut to the maximum below; only NaN is refused.
  if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance)) {
    Log::Format(LogChannel::Error, "PhysicsWorld::{0}: non-finite origin, direction or distance; nothing is hit",
                query);
    return false;
  }
  const float length = glm::length(direction);
  // A direction without length, or a distance of zero or less, hits nothing and is not logged as
  // an error.
  if (!(length > 1e-12F) || !(maxDistance > 0.0F)) return false;
  // The direction is made unit length, so hit fractions turn into world distances, not multiples
  // of the direction's length.
  unitDirection = direction / length;
  distance = std::min(maxDistance, PhysicsWorld::MaxQueryDistance);
  // Rebuilds what is dirty first, then applies layer changes, as both affect which trees a query
  // walks. Moved transforms are taken in only with autoSyncTransforms; otherwise queries see the
  // poses of the last sync.
  Flush();
  SyncLayers();
  if (autoSyncTransforms) SyncTransforms();
  return true;
}

RaycastHit PhysicsScene::MakeHit(int colliderIndex, const glm::vec3& point, const glm::vec3& normal,
                                 float distance) const {
  const ColliderRecord& rec = _colliders[static_cast<std::size_t>(colliderIndex)];
  RaycastHit hit;
  hit.point = point;
  const float length = glm::length(normal);
  // A normal of length zero is passed on as zero instead of being divided into NaN.
  hit.normal = length > 0.0F ? normal / length : glm::vec3(0.0F);
  hit.distance = distance;
  hit.collider = rec.collider;
  hit.gameObject = &rec.collider->GetGameObject();
  hit.rigidbody = rec.body >= 0 ? _bodies[static_cast<std::size_t>(rec.body)].rigidbody : nullptr;
  return hit;
}

std::optional<RaycastHit> PhysicsScene::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                                LayerMask mask, QueryTriggerInteraction triggers) {
  glm::vec3 d;
  float distance = 0.0F;
  if (!PrepareQuery(origin, direction, maxDistance, "Raycast", d, distance)) return std::nullopt;
  // Triggers with a postponed pose only matter to queries that accept triggers.
  if (triggers == QueryTriggerInteraction::Collide) PoseStaleTriggers();
  ClosestRay callback(*this, mask, triggers);
  // Limits the walk to the trees of the mask's layers until the function returns, when the
  // previous setting comes back.
  const QueryLayerScope layers(*_broadphase, mask.Value());
  _world->rayTest(ToBt(origin), ToBt(origin + d * distance), callback);
  if (callback.hitCollider < 0) return std::nullopt;
  // Bullet reports a fraction of the ray: 0.25 of a 40 m ray is a hit at 10 m.
  const float travelled = static_cast<float>(callback.m_closestHitFraction) * distance;
  return MakeHit(callback.hitCollider, origin + d * travelled, ToGlm(callback.normal), travelled);
}

std::vector<RaycastHit> PhysicsScene::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                                 LayerMask mask, QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> out;
  glm::vec3 d;
  float distance = 0.0F;
  if (!PrepareQuery(origin, direction, maxDistance, "RaycastAll", d, distance)) return out;
  if (triggers == QueryTriggerInteraction::Collide) PoseStaleTriggers();
  AllRays callback(*this, mask, triggers);
  const QueryLayerScope layers(*_broadphase, mask.Value());
  _world->rayTest(ToBt(origin), ToBt(origin + d * distance), callback);
  out.reserve(callback.hits.size());
  for (const auto& h : callback.hits) {
    const float travelled = static_cast<float>(h.fraction) * distance;
    out.push_back(MakeHit(h.collider, origin + d * travelled, ToGlm(h.normal), travelled));
  }
  // The hits arrive in tree order; sorting puts the nearest first, with no fixed order between
  // equal distances.
  std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return out;
}

std::optional<RaycastHit> PhysicsScene::Sweep(const btConvexShape& shape, const glm::quat& orientation,
                                              const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                              LayerMask mask, QueryTriggerInteraction triggers) {
  glm::vec3 d;
  float distance = 0.0F;
  if (!PrepareQuery(origin, direction, maxDistance, "cast", d, distance)) return std::nullopt;
  const btQuaternion rotation = ToBt(glm::normalize(orientation));
  const btTransform from(rotation, ToBt(origin));
  // The rotation is the same at both ends, so the shape moves without turning.
  const btTransform to(rotation, ToBt(origin + d * distance));
  if (triggers == QueryTriggerInteraction::Collide) PoseStaleTriggers();
  ClosestSweep callback(*this, mask, triggers);
  const QueryLayerScope layers(*_broadphase, mask.Value());
  _world->convexSweepTest(&shape, from, to, callback);
  if (callback.hitCollider < 0) return std::nullopt;
  glm::vec3 normal = ToGlm(callback.normal);
  if (glm::dot(normal, d) > 0.0F) normal = -normal;  // always facing the caster
  const float travelled = static_cast<float>(callback.m_closestHitFraction) * distance;
  return MakeHit(callback.hitCollider, ToGlm(callback.point), normal, travelled);
}

// Takes the radius without its sign, and a radius of at most 1e-6 becomes a plain raycast, as the
// convex sweep needs a shape with some size.
std::optional<RaycastHit> PhysicsScene::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                                   float maxDistance, LayerMask mask,
                                                   QueryTriggerInteraction triggers) {
  if (std::isnan(radius)) {
    Log::Error("PhysicsWorld::SphereCast: the radius is not a number; nothing is hit");
    return std::nullopt;
  }
  const float r = std::fabs(radius);
  if (r <= 1e-6F) return Raycast(origin, direction, maxDistance, mask, triggers);
  const btSphereShape sphere(static_cast<btScalar>(r));
  return Sweep(sphere, glm::quat(1.0F, 0.0F, 0.0F, 0.0F), origin, direction, maxDistance, mask, triggers);
}

std::optional<RaycastHit> PhysicsScene::BoxCast(const glm::vec3& center, const glm::vec3& halfExtents,
                                                const glm::vec3& direction, const glm::quat& orientation,
                                                float maxDistance, LayerMask mask, QueryTriggerInteraction triggers) {
  if (!IsFinite(halfExtents) || !IsFinite(orientation)) {
    Log::Error("PhysicsWorld::BoxCast: non-finite half extents or orientation; nothing is hit");
    return std::nullopt;
  }
  const glm::vec3 half = glm::abs(halfExtents);
  const float smallest = std::min({half.x, half.y, half.z});
  // One vanishing extent is enough to turn the whole box into a ray from its centre. The warning
  // is given only if another extent had a real size, since that size is then ignored.
  if (smallest <= 1e-6F) {
    if (std::max({half.x, half.y, half.z}) > 1e-6F) {
      Log::Warning("PhysicsWorld::BoxCast: a box with a zero half extent is cast as a ray");
    }
    return Raycast(center, direction, maxDistance, mask, triggers);
  }
  // A zero quaternion (a value-initialised one) means "unrotated".
  const glm::quat rotation = glm::length(orientation) < 1e-6F ? glm::quat(1.0F, 0.0F, 0.0F, 0.0F) : orientation;
  // A thin margin: Bullet rounds a box's edges by its margin, which would shorten the cast at a corner.
  btBoxShape box(ToBt(half));
  // The margin is at most a tenth of the smallest half extent: a half extent of 0.5 gets 0.001,
  // and one of 0.005 gets 0.0005.
  box.setMargin(static_cast<btScalar>(std::min(1.0e-3F, 0.1F * smallest)));
  // Exact comparisons on purpose: DownwardBoxSweep assumes an unrotated box and a vertical path,
  // so the slightest tilt takes the general sweep.
  const bool unrotated = rotation.x == 0.0F && rotation.y == 0.0F && rotation.z == 0.0F;
  const bool straightDown = direction.x == 0.0F && direction.z == 0.0F && direction.y < 0.0F;
  if (unrotated && straightDown) {
    glm::vec3 d;
    float distance = 0.0F;
    if (!PrepareQuery(center, direction, maxDistance, "cast", d, distance)) return std::nullopt;
    return DownwardBoxSweep(box, center, half, distance, mask, triggers);
  }
  return Sweep(box, rotation, center, direction, maxDistance, mask, triggers);
}

std::optional<RaycastHit> PhysicsScene::DownwardBoxSweep(const btBoxShape& box, const glm::vec3& origin,
                                                         const glm::vec3& half, float distance, LayerMask mask,
                                                         QueryTriggerInteraction triggers) {
  // Straight down and unrotated, the box casts of a runner's shadows and landings: triangle meshes are
  // met exactly, triangle by triangle, without the general convex cast; other shapes take the world's
  // own sweep.
  const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  const btTransform to(btQuaternion::getIdentity(), ToBt(origin - glm::vec3(0.0F, distance, 0.0F)));
  if (triggers == QueryTriggerInteraction::Collide) PoseStaleTriggers();
  // Collects the hits found by Bullet's own sweep, while meshHit holds the nearest exact one. The
  // two are compared at the end.
  ClosestSweep others(*this, mask, triggers);
  std::optional<DownSweepHit> meshHit;
  int meshCollider = -1;
  const btVector3 sweptMin = ToBt(origin - half - glm::vec3(0.0F, distance, 0.0F));
  const btVector3 sweptMax = ToBt(origin + half);
  SweepVisitor visitor(from.getOrigin(), to.getOrigin(), [&](btCollisionObject* object) {
    if (!QueryMayHit(object, mask, triggers)) return;
    const btCollisionShape* shape = object->getCollisionShape();
    const int type = shape->getShapeType();
    if (type == BOX_SHAPE_PROXYTYPE) {
      // An index of -1 is enough, because an object whose shape is a plain box is either
      // standalone or a body with a direct shape.
      const int index = ResolveCollider(object, -1);
      if (index < 0 || !QueryAccepts(index, mask, triggers)) return;
      // The faces are given in world space, so the collector's mesh pose stays the identity.
      DownSweepTriangles faces(btTransform::getIdentity(), origin, half, distance);
      SweepDownOntoBox(static_cast<const btBoxShape&>(*shape), object->getWorldTransform(), faces);
      if (faces.best && (!meshHit || faces.best->distance < meshHit->distance)) {
        meshHit = faces.best;
        meshCollider = index;
      }
      return;
    }
    if (type != TRIANGLE_MESH_SHAPE_PROXYTYPE && type != SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE) {
      // Takes the remaining types, compounds of dynamic bodies included. The callback keeps its
      // closest fraction from object to object, so only nearer hits replace the current one.
      btCollisionWorld::objectQuerySingle(&box, from, to, object, shape, object->getWorldTransform(), others, 0);
      return;
    }
    const int index = ResolveCollider(object, -1);
    if (index < 0 || !QueryAccepts(index, mask, triggers)) return;
    // The swept prism's bounds in the mesh's frame select the triangles to test.
    const btTransform& meshToWorld = object->getWorldTransform();
    const btTransform worldToMesh = meshToWorld.inverse();
    btVector3 localMin(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    btVector3 localMax(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    // Each bit of the counter picks one side: corner 5 is binary 101, so maximum x, minimum y and
    // maximum z. The box around all eight in the mesh's frame holds the whole swept volume, even
    // for a rotated mesh.
    for (int corner = 0; corner < 8; ++corner) {
      const btVector3 p((corner & 1) != 0 ? sweptMax.x() : sweptMin.x(), (corner & 2) != 0 ? sweptMax.y() : sweptMin.y(),
                        (corner & 4) != 0 ? sweptMax.z() : sweptMin.z());
      const btVector3 local = worldToMesh * p;
      localMin.setMin(local);
      localMax.setMax(local);
    }
    DownSweepTriangles triangles(meshToWorld, origin, half, distance);
    // Visits only triangles near those bounds. They may include some the box would miss, which the
    // exact test then rejects.
    static_cast<const btConcaveShape*>(shape)->processAllTriangles(&triangles, localMin, localMax);
    if (triangles.best && (!meshHit || triangles.best->distance < meshHit->distance)) {
      meshHit = triangles.best;
      meshCollider = index;
    }
  });
  const QueryLayerScope layers(*_broadphase, mask.Value());
  // The last two arguments widen the tree's bounds by the box's half extents, so a single ray
  // along the centre meets what the whole box would.
  _broadphase->rayTest(from.getOrigin(), to.getOrigin(), visitor, ToBt(-half), ToBt(half));
  // With no other hit the distance is set just past the cast's end, so a mesh or box hit within
  // range wins the comparison below. At equal distances the exact hit is preferred.
  const float othersDistance =
      others.hitCollider >= 0 ? static_cast<float>(others.m_closestHitFraction) * distance : distance + 1.0F;
  if (meshHit && meshHit->distance <= othersDistance) {
    return MakeHit(meshCollider, meshHit->point, meshHit->normal, meshHit->distance);
  }
  if (others.hitCollider < 0) return std::nullopt;
  glm::vec3 normal = ToGlm(others.normal);
  if (normal.y < 0.0F) normal = -normal;  // always facing the caster
  return MakeHit(others.hitCollider, ToGlm(others.point), normal, othersDistance);
}

std::vector<Collider*> PhysicsScene::OverlapSphere(const glm::vec3& center, float radius, LayerMask mask,
                                                   QueryTriggerInteraction triggers) {
  std::vector<Collider*> out;
  if (!IsFinite(center) || !std::isfinite(radius)) {
    Log::Error("PhysicsWorld::OverlapSphere: non-finite centre or radius; nothing overlaps");
    return out;
  }
  Flush();
  SyncLayers();
  if (autoSyncTransforms) SyncTransforms();
  // The sign of the radius is ignored, and a very small one is raised to 0.0001, so a point query
  // still has a shape to test.
  btSphereShape sphere(static_cast<btScalar>(std::max(std::fabs(radius), 1e-4F)));
  // The probe is never added to the world; it exists for this one contact test and so finds no
  // pairs of its own.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  if (triggers == QueryTriggerInteraction::Collide) PoseStaleTriggers();
  OverlapCollector callback(*this, probe, mask, triggers);
  const QueryLayerScope layers(*_broadphase, mask.Value());
  _world->contactTest(&probe, callback);
  // A collider appears once for each of its contact points. Sorting brings equal indices together
  // for unique, and leaves the result in record order.
  std::sort(callback.colliders.begin(), callback.colliders.end());
  callback.colliders.erase(std::unique(callback.colliders.begin(), callback.colliders.end()), callback.colliders.end());
  out.reserve(callback.colliders.size());
  for (int index : callback.colliders) out.push_back(_colliders[static_cast<std::size_t>(index)].collider);
  return out;
}

PhysicsWorld::Stats PhysicsScene::GetStats() const {
  PhysicsWorld::Stats stats;
  stats.colliders = _aliveColliders;
  stats.bodies = _aliveBodies;
  // Static objects and triggers are known only to the broadphase, so the world's own count misses
  // them and they are added here.
  stats.simulatedObjects = _world->getNumCollisionObjects() + _detachedObjects;
  stats.triggerPairs = _pairs.DeliveredCount();
  stats.contactManifolds = _dispatcher->getNumManifolds();
  return stats;
}

// Warns once per bad spell: the caller clears the flag when the pose is finite again, so a later
// failure is reported anew and a lasting one does not fill the log.
void PhysicsScene::LogOnce(bool& flag, const std::string& message) {
  if (flag) return;
  flag = true;
  Log::Warning(message);
}

}  // namespace engine::detail
