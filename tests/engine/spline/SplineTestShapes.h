#pragma once
// Control-point sets shared by the spline tests, and a brute-force reference
// that walks a spline by parameter in tiny steps.

#include <cmath>
#include <cstddef>
#include <glm/glm.hpp>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/spline/Spline.h"

namespace engine::test {

/// Points on a straight line from origin along unit direction, at the given distances.
inline std::vector<glm::vec3> LinePoints(const glm::vec3& origin, const glm::vec3& direction,
                                         const std::vector<float>& distances) {
  std::vector<glm::vec3> points;
  for (float d : distances) points.push_back(origin + direction * d);
  return points;
}

/// count points on a circle of radius around centre in the x-z plane, from angle 0 to sweepRadians.
inline std::vector<glm::vec3> ArcPoints(const glm::vec3& centre, float radius, float sweepRadians, int count) {
  std::vector<glm::vec3> points;
  for (int i = 0; i < count; ++i) {
    const float a = sweepRadians * static_cast<float>(i) / static_cast<float>(count - 1);
    points.push_back(centre + radius * glm::vec3(std::cos(a), 0.0F, std::sin(a)));
  }
  return points;
}

/// A runner track of rolling hills: crests at odd points, valleys at even ones, drifting a little sideways.
inline std::vector<glm::vec3> HillPoints(int count, float spacing = 40.0F, float height = 15.0F) {
  std::vector<glm::vec3> points;
  for (int j = 0; j < count; ++j) {
    const float x = 4.0F * std::sin(0.7F * static_cast<float>(j));
    const float y = (j % 2 == 1) ? height : 0.0F;
    points.emplace_back(x, y, spacing * static_cast<float>(j));
  }
  return points;
}

/// A track that doubles back on itself every third point: tight hairpins where the speed along u nearly stops.
inline std::vector<glm::vec3> HairpinPoints(int count) {
  std::vector<glm::vec3> points;
  for (int j = 0; j < count; ++j) {
    const float z = 40.0F * static_cast<float>(j) + 30.0F * static_cast<float>(j % 3);
    points.emplace_back(4.0F * std::sin(0.7F * static_cast<float>(j)), 0.0F, z);
  }
  return points;
}

/// The nearest point found by walking the whole spline in steps of parameter.
struct BruteNearest {
  float parameter = 0.0F;
  float distanceToQuery = std::numeric_limits<float>::infinity();
};

inline BruteNearest BruteForceNearest(const Spline& spline, const glm::vec3& localQuery, int steps = 200000) {
  BruteNearest best;
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const float d = glm::length(spline.PositionByParameter(t, SplineSpace::Local) - localQuery);
    if (d < best.distanceToQuery) best = {t, d};
  }
  return best;
}

/// Length of the polyline through steps + 1 points evenly spaced in parameter, from t = 0 to t = end.
inline double PolylineLength(const Spline& spline, float end = 1.0F, int steps = 100000) {
  double length = 0.0;
  glm::vec3 previous = spline.PositionByParameter(0.0F, SplineSpace::Local);
  for (int i = 1; i <= steps; ++i) {
    const float t = end * static_cast<float>(i) / static_cast<float>(steps);
    const glm::vec3 p = spline.PositionByParameter(t, SplineSpace::Local);
    length += static_cast<double>(glm::length(p - previous));
    previous = p;
  }
  return length;
}

}  // namespace engine::test
