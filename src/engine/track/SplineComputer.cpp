/*
 * Turns child objects into a spline and rebuilds it only when a query finds a change. Queries go
 * through GetSpline, where Refresh compares a fingerprint of the control points and the
 * transform's version with those of the last build. The caches are mutable and filled from const
 * methods without a lock, so even const queries on one object must not overlap between threads.
 */
#include "engine/track/SplineComputer.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/track/SplinePoint.h"

namespace engine {

Transform& SplineComputer::AddControlPoint(const glm::vec3& localPosition) {
  // Counted before the child is created, so the first point is named "Point 0".
  const auto index = ControlPoints().size();
  auto& obj = GetScene().CreateGameObject(fmt::format("Point {}", index), &GetTransform());
  obj.AddComponent<SplinePoint>();
  obj.GetTransform().SetLocalPosition(localPosition);
  MarkDirty();
  return obj.GetTransform();
}

std::vector<Transform*> SplineComputer::ControlPoints() const {
  std::vector<Transform*> points;
  for (Transform* child : GetTransform().Children()) {
    if (child->GetGameObject().GetComponent<SplinePoint>() != nullptr) points.push_back(child);
  }
  return points;
}

// Comparing the child list is enough to spare a component lookup per child on each query.
const std::vector<Transform*>& SplineComputer::CachedPoints() const {
  const auto& children = GetTransform().Children();
  if (children != _childrenSeen) {
    _childrenSeen = children;
    _points = ControlPoints();
  }
  return _points;
}

std::uint64_t SplineComputer::ComputeVersion() const {
  // A cheap fingerprint of the control points' poses and count.
  std::uint64_t v = 1469598103934665603ULL;
  // The point's address and version are mixed in one after the other, so sibling order affects the
  // result as well as movement.
  for (Transform* p : CachedPoints()) {
    v = (v ^ static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p))) * 1099511628211ULL;
    v = (v ^ p->Version()) * 1099511628211ULL;
  }
  // Zero is reserved: it is the initial value of _builtVersion and what MarkDirty stores to force
  // a rebuild.
  return v == 0 ? 1 : v;
}

void SplineComputer::Refresh() const {
  const std::uint64_t version = ComputeVersion();
  if (version != _builtVersion) {
    std::vector<glm::vec3> positions;
    for (Transform* p : CachedPoints()) positions.push_back(p->LocalPosition());
    // Installed before the points, so that errors they cause reach the log. The handler holds its
    // own copy of the name, as it was at this rebuild.
    _spline.SetErrorHandler([name = GetGameObject().Name()](std::string_view message) {
      Log::Error(fmt::format("Spline '{}': {}", name, message));
    });
    _spline.SetControlPoints(positions);
    _builtVersion = version;
    // Drops the remembered matrix version, so that the block below passes the matrix on again
    // after a rebuild.
    _builtMatrixVersion = 0;
  }
  const std::uint64_t matrixVersion = GetTransform().Version();
  if (matrixVersion != _builtMatrixVersion) {
    _spline.SetLocalToWorld(GetTransform().LocalToWorldMatrix());
    _builtMatrixVersion = matrixVersion;
  }
}

// The reference is to the cached member, which a later query may rebuild in place.
const Spline& SplineComputer::GetSpline() const {
  Refresh();
  return _spline;
}

SplineProjection SplineComputer::Project(const glm::vec3& worldPosition) const {
  return GetSpline().NearestPoint(worldPosition, SplineSpace::World);
}

glm::vec3 SplineComputer::PositionByDistance(float distance) const {
  return GetSpline().PositionByDistance(distance, SplineSpace::World);
}

glm::quat SplineComputer::RotationByDistance(float distance) const {
  return GetSpline().RotationByDistance(distance, SplineSpace::World);
}

glm::vec3 SplineComputer::LocalTangentByDistance(float distance) const {
  return GetSpline().TangentByDistance(distance, SplineSpace::Local);
}

glm::vec3 SplineComputer::WorldTangentByDistance(float distance) const {
  return GetSpline().TangentByDistance(distance, SplineSpace::World);
}

}  // namespace engine
