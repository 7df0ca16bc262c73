#pragma once
// A cubic spline through control points, measured by arc length.
//
// Sections: setup · frames · measures · queries by distance · queries by
// parameter · nearest point.
//
// Curve. Centripetal Catmull-Rom (alpha = 0.5): the curve passes through every
// control point in order, has a continuous tangent, and never forms a cusp or a
// loop inside a segment, even where neighbouring points are spaced very
// unevenly (the uniform variant overshoots there). An open spline of n points
// has n - 1 segments; its ends use mirrored phantom points, so the curve leaves
// the first point along the first chord and reaches the last point along the
// last chord. A closed spline has n segments and joins its last point back to
// its first.
//
// Parameter and distance. The parameter t in [0, 1] is uniform over segments:
// segment i spans [i, i + 1] / SegmentCount(), so control point i sits at
// t = i / SegmentCount(). Distance is arc length from the start, measured
// once per change of the control points by five-point Gauss-Legendre
// quadrature over SamplesPerSegment sub-intervals of every segment (the
// arc-length table). Distance to parameter searches that table and guesses u
// by Hermite interpolation from the speeds at the sub-interval's ends; the
// rebuild checks that guess per sub-interval, and where it is not exact enough
// (hairpins) queries correct it by bracketed Newton steps. Rebuilding a
// 60-point track costs about 0.15 ms. An open spline clamps distances to
// [0, Length()] and parameters to [0, 1]; a closed spline wraps them. NaN
// distances and parameters read as 0.
//
// Frames. Control points live in the spline's local frame. An optional
// local-to-world matrix answers queries made with SplineSpace::World.
// Distances are always arc lengths of the local curve: with an unscaled
// transform (the usual case for a track) they equal world units; under a
// scaled transform they stay in local units.
//
// Orientation. Forward is the tangent; up is the world-up reference (default
// +y) projected onto the plane across the tangent, so a track over hills keeps
// its right axis level. Where the tangent comes within about 17 degrees of the
// reference, that projection is blended into the previous sample's up carried
// along by parallel transport, so steep and vertical stretches keep a steady
// frame instead of spinning. The frames are computed per arc-length sample and
// interpolated. A loop that turns the track upside down flips its up where it
// passes vertical; runner tracks do not do that.
//
// Errors. Fewer than two points (three when closed), a non-finite coordinate,
// or two consecutive points closer than MinControlPointSpacing make the spline
// invalid: IsValid() is false, Error() says which points, and the error handler
// hears it. Every query of an invalid spline still answers: length 0, the first
// finite control point (or the origin) as the only position, +z as the tangent.
//
// Threads. Setters belong to one thread; const queries allocate nothing, touch
// no shared state and may run concurrently from any thread.

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/spline/SplineTypes.h"

namespace engine {

class Spline {
 public:
  /// Arc-length samples per segment; also the resolution of the nearest-point coarse search and of the frames.
  static constexpr int SamplesPerSegment = 16;
  /// Consecutive control points closer than this (in local units) are rejected as coincident.
  static constexpr float MinControlPointSpacing = 1e-4F;

  /// An empty (invalid) spline with identity local-to-world.
  Spline();
  /// A spline through the given local control points.
  explicit Spline(std::span<const glm::vec3> controlPoints, bool closed = false);

  // Setup ----------------------------------------------------------------------
  /// Replaces the control points (local frame) and rebuilds the arc-length table; returns IsValid().
  bool SetControlPoints(std::span<const glm::vec3> controlPoints);
  /// Moves one control point (local frame) and rebuilds; false for an index out of range or an invalid result.
  bool SetControlPoint(std::size_t index, const glm::vec3& position);
  /// The control points in the local frame, in curve order.
  const std::vector<glm::vec3>& ControlPoints() const { return _points; }
  /// Number of control points.
  std::size_t ControlPointCount() const { return _points.size(); }
  /// Number of cubic segments (0 while invalid).
  std::size_t SegmentCount() const { return _segments.size(); }
  /// Opens or closes the loop and rebuilds; returns IsValid().
  bool SetClosed(bool closed);
  /// True when the last control point joins back to the first.
  bool Closed() const { return _closed; }
  /// Receives a message for every rejected input; may be empty.
  void SetErrorHandler(SplineErrorHandler handler) { _errorHandler = std::move(handler); }

  /// True when the control points form a usable curve.
  bool IsValid() const { return _valid; }
  /// Why the spline is invalid; empty when valid.
  const std::string& Error() const { return _error; }
  /// Changes whenever the curve or its frames are rebuilt, so owners know when to regenerate meshes.
  std::uint32_t Revision() const { return _revision; }

  // Frames ---------------------------------------------------------------------
  /// Sets the local-to-world matrix (must be finite and invertible, else rejected, reported and false).
  bool SetLocalToWorld(const glm::mat4& localToWorld);
  /// The local-to-world matrix; identity by default.
  const glm::mat4& LocalToWorld() const { return _localToWorld; }
  /// Sets the up reference of the orientation, a world-frame direction (default +y); zero or non-finite is ignored.
  void SetUpReference(const glm::vec3& worldUp);
  /// The up reference, a unit world-frame direction.
  glm::vec3 UpReference() const { return _worldUp; }

  // Measures -------------------------------------------------------------------
  /// Arc length of the whole curve in local units; 0 while invalid.
  float Length() const { return _length; }
  /// Arc length from the start to parameter t (clamped, or wrapped when closed), in local units.
  float DistanceByParameter(float t) const;
  /// Parameter in [0, 1] at arc length distance (clamped to [0, Length()], or wrapped when closed).
  float ParameterByDistance(float distance) const;
  /// Parameter of control point index (index / SegmentCount()); an index past the end reads as the last point.
  float ParameterOfControlPoint(std::size_t index) const;
  /// Arc length from the start to control point index, in local units; an index past the end reads as the last point.
  float DistanceOfControlPoint(std::size_t index) const;

  // Queries by distance (arc length in local units from the start) ------------
  /// Point on the curve.
  glm::vec3 PositionByDistance(float distance, SplineSpace space) const;
  /// Unit tangent, pointing towards increasing distance.
  glm::vec3 TangentByDistance(float distance, SplineSpace space) const;
  /// Orientation: +z along the tangent, +y the track's up (see the header notes).
  glm::quat RotationByDistance(float distance, SplineSpace space) const;
  /// Position and tangent from one table lookup; cheaper than two separate queries.
  SplineSample SampleByDistance(float distance, SplineSpace space) const;
  /// Position, tangent and orientation from one table lookup.
  SplinePose PoseByDistance(float distance, SplineSpace space) const;

  // Queries by parameter (t in [0, 1], uniform over segments) ------------------
  /// Point on the curve.
  glm::vec3 PositionByParameter(float t, SplineSpace space) const;
  /// Unit tangent, pointing towards increasing t.
  glm::vec3 TangentByParameter(float t, SplineSpace space) const;
  /// Orientation: +z along the tangent, +y the track's up.
  glm::quat RotationByParameter(float t, SplineSpace space) const;
  /// Position, tangent and orientation at t.
  SplinePose PoseByParameter(float t, SplineSpace space) const;

  // Nearest point --------------------------------------------------------------
  /// The curve point nearest to position (given in space; the answer's position is in the same space).
  /// The search is global: every segment whose bounding box could hold a nearer point is sampled, and
  /// the best sample is refined by a bracketed Newton iteration, so wavy tracks never trap it in a
  /// local minimum. Distances are measured in the local frame.
  SplineProjection NearestPoint(const glm::vec3& position, SplineSpace space) const;

 private:
  /// One cubic piece: P(u) = a + b u + c u^2 + d u^3 for u in [0, 1], with the box of its Bezier hull.
  struct Segment {
    glm::vec3 a{0.0F};
    glm::vec3 b{0.0F};
    glm::vec3 c{0.0F};
    glm::vec3 d{0.0F};
    glm::vec3 hullMin{0.0F};
    glm::vec3 hullMax{0.0F};

    glm::vec3 Position(float u) const { return a + u * (b + u * (c + u * d)); }
    glm::vec3 Derivative(float u) const { return b + u * (2.0F * c + 3.0F * u * d); }
    glm::vec3 SecondDerivative(float u) const { return 2.0F * c + 6.0F * u * d; }
  };
  /// A place on the curve: segment index and its local u in [0, 1].
  struct Location {
    std::size_t segment = 0;
    float u = 0.0F;
  };

  bool Rebuild();
  bool Fail(std::string message);
  bool Reject(std::string message) const;
  void BuildFrames();

  float ClampDistance(float distance) const;
  float ClampParameter(float t) const;
  Location LocateDistance(float distance) const;
  float GuessParameter(std::size_t sample, float distance) const;
  void CheckGuesses();
  Location LocateParameter(float t) const;
  float DistanceAt(const Location& at) const;
  float ArcLength(std::size_t segment, float u0, float u1) const;
  glm::vec3 LocalPosition(const Location& at) const;
  glm::vec3 LocalTangent(const Location& at) const;
  glm::vec3 LocalUp(const Location& at) const;
  SplinePose PoseAt(const Location& at, SplineSpace space) const;
  SplinePose FallbackPose(SplineSpace space) const;
  glm::vec3 PointToSpace(const glm::vec3& local, SplineSpace space) const;
  glm::vec3 DirectionToSpace(const glm::vec3& local, SplineSpace space) const;
  /// Nearest point of one segment to q: refined u and squared distance.
  std::pair<float, float> NearestOnSegment(std::size_t segment, const glm::vec3& q) const;

  std::vector<glm::vec3> _points;
  bool _closed = false;
  bool _valid = false;
  std::string _error;
  SplineErrorHandler _errorHandler;
  std::uint32_t _revision = 0;

  glm::mat4 _localToWorld{1.0F};
  glm::mat4 _worldToLocal{1.0F};
  glm::mat3 _linear{1.0F};
  glm::vec3 _worldUp{0.0F, 1.0F, 0.0F};

  std::vector<Segment> _segments;
  // Arc-length table: SegmentCount() * SamplesPerSegment + 1 samples at u = k / SamplesPerSegment.
  std::vector<float> _sampleDistance;
  std::vector<glm::vec3> _samplePosition;
  std::vector<glm::vec3> _sampleTangent;
  std::vector<float> _sampleSpeed;  // |dP/du| at each sample, for the table inversion
  // Per sub-interval: true where the Hermite first guess of the inversion was checked to be exact enough.
  std::vector<bool> _guessExact;
  std::vector<glm::vec3> _sampleUp;
  // Per sample: true where the up is the plain projection of the reference, so queries can project it exactly.
  std::vector<bool> _sampleProjected;
  glm::vec3 _localUpReference{0.0F, 1.0F, 0.0F};
  float _length = 0.0F;
  glm::vec3 _anchor{0.0F};
};

}  // namespace engine
