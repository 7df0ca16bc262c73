/*
 * Turns track points into a polyline of x over z, which Add keeps sorted so that the queries can
 * binary-search it for the segment around z.
 */
#include "game/runner/TrackLane.h"

#include <algorithm>
#include <cmath>

namespace CpiTemplate::Game::Scripts {

void TrackLane::Add(const std::vector<glm::vec3>& points) {
  for (const glm::vec3& p : points) _points.emplace_back(p.z, p.x);
  std::sort(_points.begin(), _points.end(), [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x; });
}

float TrackLane::XAt(float z) const {
  if (_points.empty()) return 0.0F;
  if (z <= _points.front().x) return _points.front().y;
  if (z >= _points.back().x) return _points.back().y;
  // The end checks above leave z strictly inside the lane, so hi is neither the first point nor
  // the end, and hi - 1 exists.
  const auto hi = std::lower_bound(_points.begin(), _points.end(), z, [](const glm::vec2& p, float v) { return p.x < v; });
  const auto lo = hi - 1;
  const float span = hi->x - lo->x;
  // Points at nearly the same z would divide by almost zero, so hi's x is taken as it is; between
  // (0, 0) and (10, 4), z = 5 gives 2.
  return span > 1e-4F ? glm::mix(lo->y, hi->y, (z - lo->x) / span) : hi->y;
}

float TrackLane::SlopeAt(float z) const {
  if (_points.size() < 2 || z <= _points.front().x || z >= _points.back().x) return 0.0F;
  const auto hi = std::lower_bound(_points.begin(), _points.end(), z, [](const glm::vec2& p, float v) { return p.x < v; });
  const auto lo = hi - 1;
  const float span = hi->x - lo->x;
  return span > 1e-4F ? (hi->y - lo->y) / span : 0.0F;
}

bool TrackLane::Bends() const {
  return std::any_of(_points.begin(), _points.end(), [](const glm::vec2& p) { return std::fabs(p.y) > 1e-3F; });
}

}  // namespace CpiTemplate::Game::Scripts
