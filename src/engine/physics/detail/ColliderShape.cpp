/*
 * Turns a collider component into a Bullet shape sized in world units. BuildColliderShape picks a
 * builder by the collider's runtime type; the builder checks the dimensions first and, if they are
 * unusable, returns an empty shape with the reason in `problem`. The scale is recorded on the
 * result in either case, so the scene can later tell whether the object was rescaled since the
 * build. ColliderShapeScale decides whether the sign of that scale is kept.
 */
#include "engine/physics/detail/ColliderShape.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/detail/BulletMath.h"

namespace engine::detail {
namespace {

// Below this a dimension counts as zero: Bullet's convex algorithms need a little volume.
constexpr float kMinDimension = 1.0e-5F;
// Bullet's default collision margin; small boxes get a proportionally smaller one.
constexpr float kDefaultMargin = 0.04F;

// Rejects NaN, infinity, negative values and anything up to and including the minimum.
bool Usable(float v) { return std::isfinite(v) && v > kMinDimension; }

ColliderShape BuildBox(const BoxCollider& box, std::string& problem) {
  ColliderShape out;
  const glm::vec3 half = box.WorldHalfExtents();
  if (!Usable(half.x) || !Usable(half.y) || !Usable(half.z)) {
    problem = fmt::format("BoxCollider on '{0}' has a zero or invalid size ({1}, {2}, {3} world units)",
                          box.GetGameObject().Name(), 2.0F * half.x, 2.0F * half.y, 2.0F * half.z);
    return out;
  }
  auto shape = std::make_unique<btBoxShape>(ToBt(half));
  const float smallest = std::min({half.x, half.y, half.z});
  // Half extents (0.1, 1, 1) give a margin of 0.02 instead of 0.04, so the margin stays well
  // inside a thin box.
  shape->setMargin(static_cast<btScalar>(std::min(kDefaultMargin, 0.2F * smallest)));
  out.shape = std::move(shape);
  return out;
}

ColliderShape BuildSphere(const SphereCollider& sphere, std::string& problem) {
  ColliderShape out;
  const float r = sphere.WorldRadius();
  if (!Usable(r)) {
    problem = fmt::format("SphereCollider on '{0}' has a zero or invalid radius ({1} world units)",
                          sphere.GetGameObject().Name(), r);
    return out;
  }
  out.shape = std::make_unique<btSphereShape>(static_cast<btScalar>(r));
  return out;
}

ColliderShape BuildCapsule(const CapsuleCollider& capsule, std::string& problem) {
  ColliderShape out;
  const float r = capsule.WorldRadius();
  const float h = capsule.WorldHeight();
  // The height needs only to be finite, because one that is too short still gives a valid sphere
  // below.
  if (!Usable(r) || !std::isfinite(h)) {
    problem = fmt::format("CapsuleCollider on '{0}' has a zero or invalid radius ({1} world units)",
                          capsule.GetGameObject().Name(), r);
    return out;
  }
  const auto radius = static_cast<btScalar>(r);
  // Bullet wants the length between the two cap centres. Radius 0.5 and height 2 give 1; height
  // 0.8 gives 0, which is a sphere.
  const auto cylinder = static_cast<btScalar>(std::max(0.0F, h - 2.0F * r));
  switch (capsule.Direction()) {
    case 0:
      out.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
      break;
    case 2:
      out.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
      break;
    // Any direction other than 0 or 2 is built along y, the axis of Bullet's plain capsule.
    default:
      out.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
      break;
  }
  return out;
}

ColliderShape BuildMesh(const MeshCollider& mesh, std::string& problem) {
  ColliderShape out;
  const auto& data = mesh.Mesh();
  if (!data || data->indices.size() < 3) {
    problem = fmt::format("MeshCollider on '{0}' has no triangles", mesh.GetGameObject().Name());
    return out;
  }
  // The signed scale is baked into the vertices, so a negative axis mirrors the mesh.
  const glm::vec3 scale = ColliderShapeScale(mesh);
  if (!IsFinite(scale)) {
    problem = fmt::format("MeshCollider on '{0}' has a non-finite scale", mesh.GetGameObject().Name());
    return out;
  }
  out.vertices.reserve(data->positions.size() * 3);
  for (const glm::vec3& p : data->positions) {
    out.vertices.push_back(static_cast<btScalar>(p.x * scale.x));
    out.vertices.push_back(static_cast<btScalar>(p.y * scale.y));
    out.vertices.push_back(static_cast<btScalar>(p.z * scale.z));
  }
  out.indices.reserve(data->indices.size());
  for (std::uint32_t i : data->indices) out.indices.push_back(static_cast<int>(i));
  // Integer division drops an incomplete last triangle: 7 indices make 2 triangles.
  const int triangles = static_cast<int>(out.indices.size() / 3);
  const int vertexCount = static_cast<int>(data->positions.size());
  // Bullet keeps these pointers instead of copying the data. Moving the ColliderShape keeps the
  // vectors' buffers, but neither vector may grow after this point.
  out.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
      triangles, out.indices.data(), static_cast<int>(3 * sizeof(int)), vertexCount, out.vertices.data(),
      static_cast<int>(3 * sizeof(btScalar)));
  out.shape = std::make_unique<btBvhTriangleMeshShape>(out.meshInterface.get(), true, true);
  // The scene reads this to keep the mesh out of dynamic bodies.
  out.concave = true;
  return out;
}

}  // namespace

ColliderShape BuildColliderShape(const Collider& c, std::string& problem) {
  ColliderShape out;
  if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
    out = BuildBox(*box, problem);
  } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
    out = BuildSphere(*sphere, problem);
  } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
    out = BuildCapsule(*capsule, problem);
  } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(&c)) {
    out = BuildMesh(*mesh, problem);
  } else {
    problem = fmt::format("collider on '{0}' has a shape the physics world does not know", c.GetGameObject().Name());
  }
  // Set after a failed build too: a collider with zero scale is built again once its scale differs
  // from this one.
  out.scale = ColliderShapeScale(c);
  return out;
}

glm::vec3 ColliderLocalCenter(const Collider& c) {
  if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) return box->Center();
  if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) return sphere->Center();
  if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) return capsule->Center();
  // Mesh vertices are already relative to the object's origin, so there is no offset.
  return glm::vec3(0.0F);
}

glm::vec3 ColliderShapeScale(const Collider& c) {
  const glm::vec3 scale = c.GetGameObject().GetTransform().LossyScale();
  if (dynamic_cast<const MeshCollider*>(&c) != nullptr) return scale;
  // Boxes, spheres and capsules are symmetric, so mirroring does not change them and the sign can
  // go.
  return glm::abs(scale);
}

}  // namespace engine::detail
