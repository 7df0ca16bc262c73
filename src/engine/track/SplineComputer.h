#pragma once
// A spline in the scene: its control points are the children that carry a
// SplinePoint, in sibling order, and its frame is this object's transform.
// Queries are in world units along the curve from its start; the curve is
// rebuilt lazily whenever a control point or the object itself has moved.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/spline/Spline.h"

namespace engine {

class SplineComputer : public Component {
 public:
  /// Adds a control point child at a local position (used by level loading and authoring tools).
  Transform& AddControlPoint(const glm::vec3& localPosition);
  /// The control point children in order.
  std::vector<Transform*> ControlPoints() const;

  /// The curve, refreshed if anything moved.
  const Spline& GetSpline() const;
  /// True when the control points make a valid curve.
  bool IsValid() const { return GetSpline().IsValid(); }
  /// Length of the curve in world units.
  float Length() const { return GetSpline().Length(); }
  /// Distance along the curve of the point nearest to a world position (0 when the search fails).
  SplineProjection Project(const glm::vec3& worldPosition) const;
  /// World position at a distance (clamped to the ends).
  glm::vec3 PositionByDistance(float distance) const;
  /// World orientation at a distance: forward along the curve, up away from the track.
  glm::quat RotationByDistance(float distance) const;
  /// Tangent at a distance in the spline's own local frame.
  glm::vec3 LocalTangentByDistance(float distance) const;
  /// Tangent at a distance in world space.
  glm::vec3 WorldTangentByDistance(float distance) const;
  /// Curve parameter of a distance (clamped).
  float ParameterByDistance(float distance) const { return GetSpline().ParameterByDistance(distance); }
  /// Distance of a curve parameter (clamped).
  float DistanceByParameter(float t) const { return GetSpline().DistanceByParameter(t); }
  /// Forces a rebuild at the next query.
  void MarkDirty() { _builtVersion = 0; }

 private:
  void Refresh() const;
  std::uint64_t ComputeVersion() const;
  const std::vector<Transform*>& CachedPoints() const;

  mutable Spline _spline;
  mutable std::uint64_t _builtVersion = 0;
  mutable std::uint64_t _builtMatrixVersion = 0;
  // Control points found among the children; looked up again when the child list changes.
  mutable std::vector<Transform*> _points;
  mutable std::vector<Transform*> _childrenSeen;
};

}  // namespace engine
