/*
 * Turns control points into a centripetal Catmull-Rom curve and answers position, tangent, frame
 * and nearest-point queries on it. Rebuild computes cubic segments, then a table of samples at
 * even parameter steps; CheckGuesses and BuildFrames extend that table and must run after it. A
 * query clamps or wraps its input, turns it into a Location (segment and local u from 0 to 1),
 * evaluates in local space and converts to world last. Distances go through the arc-length table,
 * while parameters give each segment an equal share of 0 to 1. An invalid spline has empty tables,
 * so queries test _valid first.
 */
#include "engine/spline/Spline.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/math/MathUtil.h"

namespace engine {
namespace {

// Sample k of segment s sits at s * kSamples + k in the tables, and neighbouring segments share
// the sample at their joint.
constexpr std::size_t kSamples = static_cast<std::size_t>(Spline::SamplesPerSegment);
constexpr float kSampleStep = 1.0F / static_cast<float>(Spline::SamplesPerSegment);

// Five-point Gauss-Legendre on [-1, 1]. The speed of a cubic is the root of a
// quartic, smooth enough that one sub-interval is measured to float precision.
constexpr std::array<float, 5> kGaussNodes{-0.9061798459F, -0.5384693101F, 0.0F, 0.5384693101F, 0.9061798459F};
// In the order of the nodes. They add up to 2, the length of [-1, 1], which is why ArcLength
// multiplies by half its interval.
constexpr std::array<float, 5> kGaussWeights{0.2369268851F, 0.4786286705F, 0.5688888889F, 0.4786286705F, 0.2369268851F};

// Distance-to-parameter inversion: accepted error as a fraction of the
// sub-interval's length plus a few float steps of the distance itself, and a
// cap on the corrections; a smooth track needs none after the first guess.
constexpr float kInversionTolerance = 1e-5F;
// At distance 10000 this allows about 0.005, roughly five float steps there. Without it, long
// splines would chase rounding noise until the step cap.
constexpr float kDistanceUlps = 4.0F * std::numeric_limits<float>::epsilon();
constexpr int kInversionSteps = 24;
constexpr int kNearestIterations = 32;
// Measured in u, and only a few float steps wide near 1, so a smaller value would gain nothing.
constexpr float kNearestTolerance = 2e-7F;

bool IsFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool IsFinite(const glm::mat4& m) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      if (!std::isfinite(m[c][r])) return false;
    }
  }
  return true;
}

// Has zero slope at both edges, so a blend driven by it starts and stops without a jump in rate.
// The edges must differ; with 0.1 and 0.3, an x of 0.2 gives 0.5.
float Smoothstep(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0F, 1.0F);
  return t * t * (3.0F - 2.0F * t);
}

// An up for a tangent with no usable reference: a track climbing vertically
// after running along +z faces back (-z), one diving faces forward.
glm::vec3 AnyPerpendicular(const glm::vec3& tangent) {
  // The axis is switched before it gets close to the tangent: below 0.9 the part of +y across a
  // unit tangent is at least 0.43 long, so the normalisation has something to work with.
  glm::vec3 axis(0.0F, 1.0F, 0.0F);
  if (std::fabs(tangent.y) >= 0.9F)
    axis = tangent.y > 0.0F ? glm::vec3(0.0F, 0.0F, -1.0F) : glm::vec3(0.0F, 0.0F, 1.0F);
  return math::SafeNormalize(axis - glm::dot(axis, tangent) * tangent);
}

// Rotation whose +z is the unit forward and whose +y leans towards up; the
// general look rotation normalises more than a frame built here needs.
glm::quat FrameRotation(const glm::vec3& forward, const glm::vec3& up) {
  // Up +y and forward +z give right +x. The cross product vanishes when up is parallel to forward.
  const glm::vec3 right = glm::cross(up, forward);
  const float lengthSquared = glm::dot(right, right);
  // Written as a negation so that NaN also takes the general path.
  if (!(lengthSquared > 1e-12F)) return math::LookRotation(forward, up);
  const glm::vec3 r = right / std::sqrt(lengthSquared);
  // Forward and r are perpendicular unit vectors, so their cross product needs no normalising.
  return glm::quat_cast(glm::mat3(r, glm::cross(forward, r), forward));
}

float DistanceSquared(const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 d = a - b;
  return glm::dot(d, d);
}

}  // namespace

// Runs the rebuild even without points, so an empty spline starts out invalid with an error text
// instead of with unset state.
Spline::Spline() { Rebuild(); }

Spline::Spline(std::span<const glm::vec3> controlPoints, bool closed)
    : _points(controlPoints.begin(), controlPoints.end()), _closed(closed) {
  Rebuild();
}

// Setup ----------------------------------------------------------------------

bool Spline::SetControlPoints(std::span<const glm::vec3> controlPoints) {
  // The points are copied, so the caller's storage may go away afterwards. The span must not view
  // _points itself, because assign forbids iterators into its own vector.
  _points.assign(controlPoints.begin(), controlPoints.end());
  return Rebuild();
}

bool Spline::SetControlPoint(std::size_t index, const glm::vec3& position) {
  // A bad index leaves the working curve untouched, whereas a bad position is stored and makes the
  // spline invalid through Rebuild.
  if (index >= _points.size()) {
    return Reject(
        fmt::format("control point index {} is out of range; the spline has {} points", index, _points.size()));
  }
  // One moved point rebuilds the whole curve, so several moves are cheaper through
  // SetControlPoints.
  _points[index] = position;
  return Rebuild();
}

bool Spline::SetClosed(bool closed) {
  // The flag is kept even if the rebuild fails: closing a two-point spline makes it invalid, and
  // adding a third point later can make it valid.
  _closed = closed;
  return Rebuild();
}

// For errors that leave no usable curve. The control points survive, so a later edit can repair
// the spline. The handler runs last and therefore sees the invalid state complete.
bool Spline::Fail(std::string message) {
  _valid = false;
  _error = std::move(message);
  _segments.clear();
  _sampleDistance.clear();
  _samplePosition.clear();
  _sampleTangent.clear();
  _sampleSpeed.clear();
  _guessExact.clear();
  _sampleUp.clear();
  _sampleProjected.clear();
  _length = 0.0F;
  if (_errorHandler) _errorHandler(_error);
  return false;
}

// For refused arguments: it reports, but leaves _error, _valid and the tables alone, so the
// previous curve stays in use.
bool Spline::Reject(std::string message) const {
  if (_errorHandler) _errorHandler(message);
  return false;
}

bool Spline::Rebuild() {
  // Counts failed rebuilds too, since losing the curve is also a change for anyone who compares
  // revisions.
  ++_revision;
  _error.clear();
  // The first finite point, or the origin if there is none, chosen before validation so that a
  // failed spline still has a position to return.
  _anchor = glm::vec3(0.0F);
  for (const glm::vec3& p : _points) {
    if (IsFinite(p)) {
      _anchor = p;
      break;
    }
  }

  const std::size_t n = _points.size();
  const std::size_t minCount = _closed ? 3 : 2;
  if (n < minCount) {
    return Fail(fmt::format("{} spline needs at least {} control points but has {}", _closed ? "a closed" : "an open",
                            minCount, n));
  }
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec3& p = _points[i];
    if (!IsFinite(p)) {
      return Fail(fmt::format("control point {} is not finite ({}, {}, {})", i, p.x, p.y, p.z));
    }
  }
  // A closed spline has one more segment, from the last point back to the first: four points make
  // four segments closed and three open.
  const std::size_t segmentCount = _closed ? n : n - 1;
  for (std::size_t i = 0; i < segmentCount; ++i) {
    // The modulo brings the closing pair of a closed spline into the check. Spacing the points
    // apart keeps the divisions by dt0, dt1 and dt2 below from meeting zero.
    const std::size_t j = (i + 1) % n;
    if (glm::length(_points[j] - _points[i]) < MinControlPointSpacing) {
      const glm::vec3& p = _points[i];
      return Fail(fmt::format("control points {} and {} coincide at ({}, {}, {})", i, j, p.x, p.y, p.z));
    }
  }

  _segments.assign(segmentCount, Segment{});
  for (std::size_t s = 0; s < segmentCount; ++s) {
    const glm::vec3 p1 = _points[s];
    const glm::vec3 p2 = _points[(s + 1) % n];
    // Open ends mirror the neighbouring point, which makes the end tangent the end chord.
    glm::vec3 p0 = 2.0F * p1 - p2;
    if (s > 0) {
      p0 = _points[s - 1];
    } else if (_closed) {
      p0 = _points[n - 1];
    }
    glm::vec3 p3 = 2.0F * p2 - p1;
    // In an open spline of four points, segment 2 has no point 4 and keeps the mirrored one;
    // closed, the index wraps to point 0.
    if (s + 2 < n || _closed) p3 = _points[(s + 2) % n];

    // Centripetal knot intervals: the square root of each chord's length.
    const float dt0 = std::sqrt(glm::length(p1 - p0));
    // Chords of 4, 1 and 4 units give intervals of 2, 1 and 2. This spacing keeps a segment free
    // of cusps and loops when control points are unevenly spread.
    const float dt1 = std::sqrt(glm::length(p2 - p1));
    const float dt2 = std::sqrt(glm::length(p3 - p2));
    // Hermite tangents of the non-uniform Catmull-Rom segment, rescaled from knot time to u in [0, 1].
    const glm::vec3 m1 = ((p1 - p0) / dt0 - (p2 - p0) / (dt0 + dt1) + (p2 - p1) / dt1) * dt1;
    const glm::vec3 m2 = ((p2 - p1) / dt1 - (p3 - p1) / (dt1 + dt2) + (p3 - p2) / dt2) * dt1;

    Segment& seg = _segments[s];
    // The segment is a + b u + c u² + d u³. At u = 0 it gives p1 with derivative m1, and at u = 1
    // the terms cancel to p2, so adjacent segments meet at the control point.
    seg.a = p1;
    seg.b = m1;
    seg.c = -3.0F * p1 + 3.0F * p2 - 2.0F * m1 - m2;
    seg.d = 2.0F * p1 - 2.0F * p2 + m1 + m2;
    // The curve lies inside the convex hull of its Bezier points, so their box bounds it.
    const glm::vec3 b1 = p1 + m1 / 3.0F;
    const glm::vec3 b2 = p2 - m2 / 3.0F;
    seg.hullMin = glm::min(glm::min(p1, p2), glm::min(b1, b2));
    seg.hullMax = glm::max(glm::max(p1, p2), glm::max(b1, b2));
  }

  // The extra sample is the end of the last segment, so every sub-interval i can read sample i +
  // 1.
  const std::size_t sampleCount = segmentCount * kSamples + 1;
  _sampleDistance.resize(sampleCount);
  _samplePosition.resize(sampleCount);
  _sampleTangent.resize(sampleCount);
  _sampleSpeed.resize(sampleCount);
  // Summed in double: a long track adds thousands of sub-intervals.
  double total = 0.0;
  for (std::size_t s = 0; s < segmentCount; ++s) {
    const Segment& seg = _segments[s];
    // Direction used for samples where the derivative vanishes; the spacing check makes this chord
    // non-zero.
    const glm::vec3 chord = math::SafeNormalize(seg.Position(1.0F) - seg.a);
    for (std::size_t k = 0; k < kSamples; ++k) {
      const float u0 = static_cast<float>(k) * kSampleStep;
      const std::size_t i = s * kSamples + k;
      // Stored before this sub-interval is added, so each entry is the length up to its own sample
      // and the first is 0.
      _sampleDistance[i] = static_cast<float>(total);
      _samplePosition[i] = seg.Position(u0);
      const glm::vec3 derivative = seg.Derivative(u0);
      const glm::vec3 t = math::SafeNormalize(derivative);
      _sampleTangent[i] = t == glm::vec3(0.0F) ? chord : t;
      _sampleSpeed[i] = glm::length(derivative);
      total += static_cast<double>(ArcLength(s, u0, u0 + kSampleStep));
    }
  }
  const Segment& last = _segments.back();
  // The loop covers only the start of each sub-interval, so the end point is filled in here, at u
  // = 1 of the last segment. If the derivative vanishes there, it takes the tangent of the sample
  // before.
  _sampleDistance.back() = static_cast<float>(total);
  _samplePosition.back() = last.Position(1.0F);
  _sampleSpeed.back() = glm::length(last.Derivative(1.0F));
  const glm::vec3 endTangent = math::SafeNormalize(last.Derivative(1.0F));
  _sampleTangent.back() = endTangent == glm::vec3(0.0F) ? _sampleTangent[sampleCount - 2] : endTangent;

  _length = static_cast<float>(total);
  // Finite but huge coordinates can still overflow to infinity or NaN, and this catches them
  // before any query divides by the length.
  if (!std::isfinite(_length) || !(_length > 0.0F)) {
    return Fail(fmt::format("the curve's length is not a positive finite number ({})", _length));
  }
  // Must be set before BuildFrames, which clears the frames of an invalid spline and returns.
  _valid = true;
  CheckGuesses();
  BuildFrames();
  return true;
}

// Frames -----------------------------------------------------------------------

bool Spline::SetLocalToWorld(const glm::mat4& localToWorld) {
  if (!IsFinite(localToWorld)) return Reject("local-to-world matrix is not finite; kept the previous one");
  const glm::mat3 linear(localToWorld);
  const float det = glm::determinant(linear);
  // The translation does not count here. A uniform scale of 0.00005 has a determinant of 1.25e-13
  // and is refused; the negation refuses NaN as well.
  if (!(std::fabs(det) > 1e-12F)) {
    return Reject(fmt::format("local-to-world matrix is not invertible (determinant {}); kept the previous one", det));
  }
  // A pure move leaves the local frames and the revision as they are, so shifting a spline every
  // frame costs no rebuild.
  const bool linearChanged = linear != _linear;
  // Lengths stay in local units and are not measured again: under a uniform scale of 2, one unit
  // of distance covers two world units.
  _localToWorld = localToWorld;
  _worldToLocal = glm::inverse(localToWorld);
  _linear = linear;
  if (linearChanged) {
    // The up reference is a world direction, so turning the spline turns its local frames.
    BuildFrames();
    ++_revision;
  }
  return true;
}

void Spline::SetUpReference(const glm::vec3& worldUp) {
  // A zero or non-finite vector is refused. There is no return value, so only the error handler
  // learns of it.
  const glm::vec3 up = IsFinite(worldUp) ? math::SafeNormalize(worldUp) : glm::vec3(0.0F);
  if (up == glm::vec3(0.0F)) {
    Reject(fmt::format("up reference ({}, {}, {}) is not a direction; kept the previous one", worldUp.x, worldUp.y,
                       worldUp.z));
    return;
  }
  _worldUp = up;
  BuildFrames();
  ++_revision;
}

// Stores one up vector per sample, walking from start to end because each carried vector comes
// from the one before. It reads _linear, _worldUp and the sample tangents, so it has to run again
// whenever one of them changes.
void Spline::BuildFrames() {
  if (!_valid) {
    _sampleUp.clear();
    _sampleProjected.clear();
    return;
  }
  // Going through the inverse means that applying _linear in PoseAt brings the up back to the
  // world direction, even under a non-uniform scale.
  glm::vec3 reference = math::SafeNormalize(glm::inverse(_linear) * _worldUp);
  if (reference == glm::vec3(0.0F)) reference = glm::vec3(0.0F, 1.0F, 0.0F);
  _localUpReference = reference;

  _sampleUp.resize(_sampleTangent.size());
  _sampleProjected.assign(_sampleTangent.size(), false);
  glm::vec3 previous(0.0F);
  for (std::size_t i = 0; i < _sampleTangent.size(); ++i) {
    const glm::vec3 t = _sampleTangent[i];
    const glm::vec3 projected = reference - glm::dot(reference, t) * t;
    // Both vectors have unit length, so this is the sine of the angle between them: with a
    // vertical reference, a track climbing at 60 degrees gives 0.5.
    const float sinAngle = glm::length(projected);
    // Parallel transport over one short sample step: re-project the previous up.
    glm::vec3 carried = i == 0 ? glm::vec3(0.0F) : math::SafeNormalize(previous - glm::dot(previous, t) * t);
    // Reached at the first sample, which has no predecessor, and when the tangent has turned onto
    // the previous up.
    if (carried == glm::vec3(0.0F)) carried = AnyPerpendicular(t);
    // Blend between about 6 and 17 degrees from the reference, so the switch leaves no kink.
    const float w = Smoothstep(0.1F, 0.3F, sinAngle);
    glm::vec3 up = carried;
    if (w >= 1.0F) {
      up = projected / sinAngle;
      // Marks samples whose up depends on the reference alone and not on the walk; LocalUp uses
      // this to skip interpolation.
      _sampleProjected[i] = true;
    } else if (w > 0.0F) {
      up = math::SafeNormalize(glm::mix(carried, projected / sinAngle, w));
      // Two opposite vectors can cancel in the mix, which would leave no direction.
      if (up == glm::vec3(0.0F)) up = carried;
    }
    _sampleUp[i] = up;
    previous = up;
  }
}

// Measures ---------------------------------------------------------------------

float Spline::ClampDistance(float distance) const {
  // NaN becomes 0. An open spline clamps, so infinity means its end; a closed one wraps and sends
  // infinity to 0.
  if (!_valid || std::isnan(distance)) return 0.0F;
  if (!_closed) return std::clamp(distance, 0.0F, _length);
  if (!std::isfinite(distance)) return 0.0F;
  // The full length is kept and not wrapped to 0, so the end of a lap stays the end. With length
  // 100, 250 becomes 50 and -30 becomes 70.
  if (distance >= 0.0F && distance <= _length) return distance;
  float wrapped = std::fmod(distance, _length);
  if (wrapped < 0.0F) wrapped += _length;
  // Adding the length to a tiny negative remainder can round, so the result is held at the length.
  return std::min(wrapped, _length);
}

float Spline::ClampParameter(float t) const {
  if (!_valid || std::isnan(t)) return 0.0F;
  if (!_closed) return std::clamp(t, 0.0F, 1.0F);
  if (!std::isfinite(t)) return 0.0F;
  if (t >= 0.0F && t <= 1.0F) return t;
  float wrapped = t - std::floor(t);
  return std::clamp(wrapped, 0.0F, 1.0F);
}

float Spline::GuessParameter(std::size_t sample, float distance) const {
  // u as a cubic Hermite function of arc length over the sub-interval: the ends
  // and their slopes (1 / speed) are known exactly.
  const float u0 = static_cast<float>(sample % kSamples) * kSampleStep;
  const float d0 = _sampleDistance[sample];
  const float span = _sampleDistance[sample + 1] - d0;
  // An empty sub-interval would divide by zero below, and its start is as good an answer as any.
  if (!(span > 0.0F)) return u0;
  const float x = std::clamp((distance - d0) / span, 0.0F, 1.0F);
  const float speed0 = _sampleSpeed[sample];
  const float speed1 = _sampleSpeed[sample + 1];
  // A slope of du over distance times the span. At constant speed both slopes equal kSampleStep
  // and the cubic reduces to a straight line; a zero speed borrows that value.
  const float m0 = speed0 > 0.0F ? span / speed0 : kSampleStep;
  const float m1 = speed1 > 0.0F ? span / speed1 : kSampleStep;
  const float x2 = x * x;
  const float x3 = x2 * x;
  const float u = u0 + (3.0F * x2 - 2.0F * x3) * kSampleStep + (x3 - 2.0F * x2 + x) * m0 + (x3 - x2) * m1;
  // The cubic can overshoot, and callers count on staying inside the sub-interval.
  return std::clamp(u, u0, u0 + kSampleStep);
}

void Spline::CheckGuesses() {
  // The guess's error is smooth across a sub-interval and vanishes at its ends,
  // so three interior checks tell whether queries there may skip the correction.
  const std::size_t intervals = _sampleDistance.size() - 1;
  _guessExact.assign(intervals, false);
  for (std::size_t i = 0; i < intervals; ++i) {
    const std::size_t segment = i / kSamples;
    const float u0 = static_cast<float>(i % kSamples) * kSampleStep;
    const float d0 = _sampleDistance[i];
    const float span = _sampleDistance[i + 1] - d0;
    bool exact = span > 0.0F;
    for (float x : {0.25F, 0.5F, 0.75F}) {
      if (!exact) break;
      const float distance = d0 + x * span;
      const float error = d0 + ArcLength(segment, u0, GuessParameter(i, distance)) - distance;
      // Only half of the accepted error is allowed, which leaves a margin for distances between
      // the three checks.
      exact = std::fabs(error) <= 0.5F * kInversionTolerance * span;
    }
    _guessExact[i] = exact;
  }
}

// Expects a valid spline and a distance already passed through ClampDistance.
Spline::Location Spline::LocateDistance(float distance) const {
  // The last sample at or before distance; its sub-interval holds the answer.
  // Branch-free halving: the table is searched for every by-distance query.
  const float* table = _sampleDistance.data();
  std::size_t first = 0;
  std::size_t count = _sampleDistance.size() - 1;
  // The answer stays within the count sub-intervals from first on. Five candidates shrink to 3, 2
  // and 1. The final sample is not a candidate, so the full length lands at the end of the last
  // sub-interval.
  while (count > 1) {
    const std::size_t half = count / 2;
    first = table[first + half] <= distance ? first + half : first;
    count -= half;
  }
  const std::size_t i = first;
  const std::size_t segment = i / kSamples;
  float u = GuessParameter(i, distance);
  if (_guessExact[i]) return {segment, u};

  // Where the speed changes sharply inside a sub-interval (a hairpin) the guess
  // is poorer: bracketed Newton steps, falling back to bisection, finish the job.
  const float u0 = static_cast<float>(i % kSamples) * kSampleStep;
  const float d0 = table[i];
  const float tolerance = kInversionTolerance * (table[i + 1] - d0) + kDistanceUlps * distance;
  const Segment& seg = _segments[segment];
  float lo = u0;
  float hi = u0 + kSampleStep;
  for (int step = 0; step < kInversionSteps; ++step) {
    // Measured from the start of the sub-interval, so every correction costs one short integration
    // and errors do not build up along the segment.
    const float error = d0 + ArcLength(segment, u0, u) - distance;
    if (std::fabs(error) <= tolerance) break;
    if (error > 0.0F) {
      hi = u;
    } else {
      lo = u;
    }
    const float speed = glm::length(seg.Derivative(u));
    // Arc length grows at the rate of the speed: an error of 0.2 at speed 20 moves u by 0.01. With
    // zero speed, a value below lo forces the bisection on the next line.
    float next = speed > 0.0F ? u - error / speed : lo - 1.0F;
    if (!(next > lo && next < hi)) next = 0.5F * (lo + hi);
    u = next;
  }
  return {segment, u};
}

Spline::Location Spline::LocateParameter(float t) const {
  // With four segments, 0.625 becomes 2.5, meaning segment 2 at u = 0.5. A parameter of 1 becomes
  // 4, is held to segment 3 and gives u = 1.
  const float x = t * static_cast<float>(_segments.size());
  const std::size_t segment = std::min(static_cast<std::size_t>(std::max(x, 0.0F)), _segments.size() - 1);
  return {segment, std::clamp(x - static_cast<float>(segment), 0.0F, 1.0F)};
}

// Integrates the speed with five evaluations; a reversed or empty range gives 0. A constant speed
// of 8 over 0.25 sums to 16, times the half width 0.125, which is 2. Callers stay within one
// sample step, where the rule is accurate.
float Spline::ArcLength(std::size_t segment, float u0, float u1) const {
  const float half = 0.5F * (u1 - u0);
  if (!(half > 0.0F)) return 0.0F;
  const float mid = 0.5F * (u0 + u1);
  const Segment& seg = _segments[segment];
  float sum = 0.0F;
  for (std::size_t i = 0; i < kGaussNodes.size(); ++i) {
    sum += kGaussWeights[i] * glm::length(seg.Derivative(mid + half * kGaussNodes[i]));
  }
  return sum * half;
}

// The inverse of LocateDistance: the stored length at the sample before, plus the integrated rest.
// The cap stops rounding from passing the total length.
float Spline::DistanceAt(const Location& at) const {
  if (at.u >= 1.0F) return _sampleDistance[(at.segment + 1) * kSamples];
  const std::size_t k = std::min(static_cast<std::size_t>(at.u * static_cast<float>(kSamples)), kSamples - 1);
  const float u0 = static_cast<float>(k) * kSampleStep;
  return std::min(_sampleDistance[at.segment * kSamples + k] + ArcLength(at.segment, u0, at.u), _length);
}

float Spline::DistanceByParameter(float t) const {
  if (!_valid) return 0.0F;
  const float clamped = ClampParameter(t);
  if (clamped >= 1.0F) return _length;
  return DistanceAt(LocateParameter(clamped));
}

float Spline::ParameterByDistance(float distance) const {
  if (!_valid) return 0.0F;
  const float clamped = ClampDistance(distance);
  // Returns exactly 1 at the end, on closed splines too, where wrapping would have given 0.
  if (clamped >= _length) return 1.0F;
  const Location at = LocateDistance(clamped);
  return std::min((static_cast<float>(at.segment) + at.u) / static_cast<float>(_segments.size()), 1.0F);
}

// An index past the end means the last point. For an open spline that is parameter 1; for a closed
// one with four points it is 0.75, since the closing segment still follows.
float Spline::ParameterOfControlPoint(std::size_t index) const {
  if (!_valid) return 0.0F;
  const std::size_t i = std::min(index, _points.size() - 1);
  return static_cast<float>(i) / static_cast<float>(_segments.size());
}

float Spline::DistanceOfControlPoint(std::size_t index) const {
  if (!_valid) return 0.0F;
  const std::size_t i = std::min(index, _points.size() - 1);
  // Control points lie on segment starts, so the table holds their distance exactly and no
  // integration is needed. The last point of an open spline hits the final sample.
  return _sampleDistance[i * kSamples];
}

// Evaluation -------------------------------------------------------------------

glm::vec3 Spline::LocalPosition(const Location& at) const { return _segments[at.segment].Position(at.u); }

glm::vec3 Spline::LocalTangent(const Location& at) const {
  const glm::vec3 t = math::SafeNormalize(_segments[at.segment].Derivative(at.u));
  if (t != glm::vec3(0.0F)) return t;
  // Where the derivative vanishes, the sample at or before u supplies a direction. At u = 1, k
  // reaches kSamples, which is the shared end sample and still inside the table.
  const std::size_t k = std::min(static_cast<std::size_t>(at.u * static_cast<float>(kSamples)), kSamples);
  return _sampleTangent[at.segment * kSamples + k];
}

// The result is neither unit length nor square to the tangent; FrameRotation takes care of both,
// so do not use it directly as an axis.
glm::vec3 Spline::LocalUp(const Location& at) const {
  const float x = at.u * static_cast<float>(kSamples);
  // Capped so that sample i + 1 belongs to the same segment; at u = 1 the blend weight is then 1
  // and picks the end sample.
  const std::size_t k = std::min(static_cast<std::size_t>(x), kSamples - 1);
  const std::size_t i = at.segment * kSamples + k;
  // Between two projected samples the reference itself is exact: the rotation
  // projects it onto the plane across the tangent at the query.
  if (_sampleProjected[i] && _sampleProjected[i + 1]) return _localUpReference;
  return glm::mix(_sampleUp[i], _sampleUp[i + 1], x - static_cast<float>(k));
}

glm::vec3 Spline::PointToSpace(const glm::vec3& local, SplineSpace space) const {
  if (space == SplineSpace::Local) return local;
  return glm::vec3(_localToWorld * glm::vec4(local, 1.0F));
}

// Leaves out the translation and does not normalise, so a scaled spline returns a scaled vector.
glm::vec3 Spline::DirectionToSpace(const glm::vec3& local, SplineSpace space) const {
  if (space == SplineSpace::Local) return local;
  return _linear * local;
}

SplinePose Spline::PoseAt(const Location& at, SplineSpace space) const {
  const glm::vec3 up = LocalUp(at);
  SplinePose pose;
  pose.position = PointToSpace(LocalPosition(at), space);
  if (space == SplineSpace::Local) {
    pose.tangent = LocalTangent(at);
    pose.rotation = FrameRotation(pose.tangent, up);
  } else {
    // Tangent and up are transformed first and the rotation is built from them, because a matrix
    // with uneven scale or shear cannot be applied to a quaternion.
    pose.tangent = math::SafeNormalize(_linear * LocalTangent(at));
    pose.rotation = FrameRotation(pose.tangent, _linear * up);
  }
  return pose;
}

// Gives an invalid spline a usable pose at _anchor, in world space facing the spline's own +z with
// +y up; in local space the tangent and rotation keep the defaults of SplinePose.
SplinePose Spline::FallbackPose(SplineSpace space) const {
  SplinePose pose;
  pose.position = PointToSpace(_anchor, space);
  if (space == SplineSpace::World) {
    pose.tangent = math::SafeNormalize(_linear * glm::vec3(0.0F, 0.0F, 1.0F));
    pose.rotation = math::LookRotation(pose.tangent, _linear * glm::vec3(0.0F, 1.0F, 0.0F));
  }
  return pose;
}

// Queries by distance ----------------------------------------------------------

glm::vec3 Spline::PositionByDistance(float distance, SplineSpace space) const {
  if (!_valid) return PointToSpace(_anchor, space);
  return PointToSpace(LocalPosition(LocateDistance(ClampDistance(distance))), space);
}

glm::vec3 Spline::TangentByDistance(float distance, SplineSpace space) const {
  if (!_valid) return FallbackPose(space).tangent;
  const glm::vec3 t = LocalTangent(LocateDistance(ClampDistance(distance)));
  // The matrix may scale, so the world tangent is brought back to unit length.
  return space == SplineSpace::Local ? t : math::SafeNormalize(_linear * t);
}

glm::quat Spline::RotationByDistance(float distance, SplineSpace space) const {
  if (!_valid) return FallbackPose(space).rotation;
  return PoseAt(LocateDistance(ClampDistance(distance)), space).rotation;
}

// Finds the location once for both values and skips the up vector, which makes it cheaper than a
// full pose.
SplineSample Spline::SampleByDistance(float distance, SplineSpace space) const {
  if (!_valid) {
    const SplinePose pose = FallbackPose(space);
    return {pose.position, pose.tangent};
  }
  const Location at = LocateDistance(ClampDistance(distance));
  const glm::vec3 t = LocalTangent(at);
  return {PointToSpace(LocalPosition(at), space), space == SplineSpace::Local ? t : math::SafeNormalize(_linear * t)};
}

SplinePose Spline::PoseByDistance(float distance, SplineSpace space) const {
  if (!_valid) return FallbackPose(space);
  return PoseAt(LocateDistance(ClampDistance(distance)), space);
}

// Queries by parameter ---------------------------------------------------------

glm::vec3 Spline::PositionByParameter(float t, SplineSpace space) const {
  // Parameter queries need no arc-length search, but equal steps of t cover unequal distances when
  // segments differ in length.
  if (!_valid) return PointToSpace(_anchor, space);
  return PointToSpace(LocalPosition(LocateParameter(ClampParameter(t))), space);
}

glm::vec3 Spline::TangentByParameter(float t, SplineSpace space) const {
  if (!_valid) return FallbackPose(space).tangent;
  const glm::vec3 tangent = LocalTangent(LocateParameter(ClampParameter(t)));
  return space == SplineSpace::Local ? tangent : math::SafeNormalize(_linear * tangent);
}

glm::quat Spline::RotationByParameter(float t, SplineSpace space) const {
  if (!_valid) return FallbackPose(space).rotation;
  return PoseAt(LocateParameter(ClampParameter(t)), space).rotation;
}

SplinePose Spline::PoseByParameter(float t, SplineSpace space) const {
  if (!_valid) return FallbackPose(space);
  return PoseAt(LocateParameter(ClampParameter(t)), space);
}

// Nearest point ----------------------------------------------------------------

std::pair<float, float> Spline::NearestOnSegment(std::size_t segment, const glm::vec3& q) const {
  const Segment& seg = _segments[segment];
  const std::size_t base = segment * kSamples;
  std::size_t bestK = 0;
  float bestD2 = std::numeric_limits<float>::infinity();
  // Includes both end samples, so the coarse answer can be a control point. The refinement
  // searches only next to the best sample found here.
  for (std::size_t k = 0; k <= kSamples; ++k) {
    const float d2 = DistanceSquared(_samplePosition[base + k], q);
    if (d2 < bestD2) {
      bestD2 = d2;
      bestK = k;
    }
  }

  // Half the derivative of the squared distance: negative while the curve approaches q.
  const auto slope = [&](float u) { return glm::dot(seg.Position(u) - q, seg.Derivative(u)); };
  const float mid = static_cast<float>(bestK) * kSampleStep;
  const float gMid = slope(mid);
  float lo = 0.0F;
  float hi = 0.0F;
  float gLo = 0.0F;
  float gHi = 0.0F;
  // A positive slope means the distance already grows at the best sample, so the minimum lies in
  // the step before it; a negative slope points to the step after. At a segment end with no such
  // step the bracket stays empty.
  if (gMid > 0.0F && bestK > 0) {
    lo = mid - kSampleStep;
    hi = mid;
    gLo = slope(lo);
    gHi = gMid;
  } else if (gMid < 0.0F && bestK < kSamples) {
    lo = mid;
    hi = mid + kSampleStep;
    gLo = gMid;
    gHi = slope(hi);
  }
  // Without a sign change the minimum of this segment is the sample itself (a segment end).
  if (!(gLo < 0.0F && gHi > 0.0F)) return {mid, bestD2};

  // Newton on the slope, kept inside the bracket; a step that leaves it or meets
  // negative curvature of the distance falls back to bisection.
  float u = lo + (hi - lo) * (-gLo / (gHi - gLo));
  for (int iteration = 0; iteration < kNearestIterations; ++iteration) {
    const glm::vec3 offset = seg.Position(u) - q;
    const glm::vec3 velocity = seg.Derivative(u);
    const float g = glm::dot(offset, velocity);
    if (g < 0.0F) {
      lo = u;
    } else if (g > 0.0F) {
      hi = u;
    } else {
      break;
    }
    // The derivative of g. Unless it is positive, Newton would head for a maximum, so a value
    // outside the bracket is chosen to force bisection.
    const float gPrime = glm::dot(velocity, velocity) + glm::dot(offset, seg.SecondDerivative(u));
    float next = gPrime > 0.0F ? u - g / gPrime : lo - 1.0F;
    if (!(next > lo && next < hi)) next = 0.5F * (lo + hi);
    // Tested before u is overwritten, so the last improvement is still taken.
    const bool converged = std::fabs(next - u) <= kNearestTolerance || hi - lo <= kNearestTolerance;
    u = next;
    if (converged) break;
  }
  const float d2 = DistanceSquared(seg.Position(u), q);
  // Guards the promise that the refined answer is no farther away than the best sample.
  if (d2 > bestD2) return {mid, bestD2};
  return {u, d2};
}

SplineProjection Spline::NearestPoint(const glm::vec3& position, SplineSpace space) const {
  SplineProjection result;
  result.position = PointToSpace(_anchor, space);
  // An invalid spline or a non-finite query returns early with the anchor as position and without
  // setting found.
  if (!_valid || !IsFinite(position)) return result;
  // The search compares local distances, which rank points as world distances do under rotation,
  // translation and uniform scale.
  const glm::vec3 q = space == SplineSpace::World ? glm::vec3(_worldToLocal * glm::vec4(position, 1.0F)) : position;
  if (!IsFinite(q)) return result;

  // Squared distance from q to a segment's hull box: no point of the segment is nearer.
  const auto lowerBound = [&](const Segment& seg) {
    // Per axis, only the part outside the box counts: for a box from 0 to 10, a query at 13
    // contributes 3, squared to 9. A query inside gives 0.
    const glm::vec3 outside = glm::max(glm::max(seg.hullMin - q, q - seg.hullMax), glm::vec3(0.0F));
    return glm::dot(outside, outside);
  };
  // Refine the most promising segment first so its answer prunes most of the others.
  std::size_t first = 0;
  float firstBound = std::numeric_limits<float>::infinity();
  for (std::size_t s = 0; s < _segments.size(); ++s) {
    const float bound = lowerBound(_segments[s]);
    if (bound < firstBound) {
      firstBound = bound;
      first = s;
    }
  }
  auto [bestU, bestD2] = NearestOnSegment(first, q);
  std::size_t bestSegment = first;
  for (std::size_t s = 0; s < _segments.size(); ++s) {
    // A segment whose bound only equals the best distance cannot beat it, so it is skipped as
    // well.
    if (s == first || lowerBound(_segments[s]) >= bestD2) continue;
    const auto [u, d2] = NearestOnSegment(s, q);
    if (d2 < bestD2) {
      bestD2 = d2;
      bestU = u;
      bestSegment = s;
    }
  }

  const Location at{bestSegment, bestU};
  // The distance is in local units and can be passed back to the by-distance queries. On a closed
  // spline the seam may come back as either 0 or the full length.
  result.distance = DistanceAt(at);
  result.parameter = std::min((static_cast<float>(bestSegment) + bestU) / static_cast<float>(_segments.size()), 1.0F);
  result.position = PointToSpace(LocalPosition(at), space);
  result.found = true;
  return result;
}

}  // namespace engine
