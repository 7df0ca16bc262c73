#pragma once
// The level's lane seen from above: where across (x) the main track runs at
// each point along the level (z). Tracks bend left and right but always run
// forward along +z, so one x per z describes them, across gaps too (straight
// from one section's end to the next one's start). A flight follows the lane
// sideways, as the stack follows a bend on the track, so a launch from a bend
// comes down on the track it flew along.

#include <vector>

#include <glm/glm.hpp>

namespace CpiTemplate::Game::Scripts {

class TrackLane {
 public:
  /// Adds the points of a track (any order; the lane sorts them by z).
  void Add(const std::vector<glm::vec3>& points);
  /// Where the lane is across at z (the nearest end beyond its ends); 0 for an empty lane.
  float XAt(float z) const;
  /// How far the lane moves across per unit along z at z.
  float SlopeAt(float z) const;
  /// True when the lane ever leaves x = 0.
  bool Bends() const;

 private:
  std::vector<glm::vec2> _points;  // (z, x), sorted by z
};

}  // namespace CpiTemplate::Game::Scripts
