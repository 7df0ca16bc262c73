#pragma once
// Predicts the path of a thrown body without running the simulation: samples
// the ballistic curve every 0.05 s for up to 5 s, sweeps a small sphere and a
// ray between samples, stops at the first hit, and can chain arcs that bounce
// off the surfaces they hit.

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/LayerMask.h"
#include "engine/physics/RaycastHit.h"

namespace engine {
class Collider;
class Transform;
}  // namespace engine

namespace CpiTemplate::Game::Scripts {

/// Where and how a predicted path struck something.
struct TrajectoryHit {
  engine::RaycastHit rayHit{};
  engine::Collider* collider = nullptr;
  int layer = 0;
  engine::Transform* transform = nullptr;
  glm::vec3 point{0.0F};
  glm::vec3 hitDirection{0.0F};
  glm::vec3 reflectionDirection{0.0F};
  bool isValid = false;

  TrajectoryHit() = default;
  /// Built from a query hit and the unit direction of travel.
  TrajectoryHit(const engine::RaycastHit& hit, const glm::vec3& direction);
};

/// One predicted arc.
struct Trajectory {
  std::vector<glm::vec3> Path;
  TrajectoryHit Hit;
  bool IsValid = true;
  /// Sum of the distances between consecutive points (0 when empty).
  float Lenght() const;
  /// The last point (zero when empty).
  glm::vec3 LastPoint() const;
};

class TrajectoryBuilder {
 public:
  static constexpr float DefaultOffset = 0.01F;
  static constexpr std::uint32_t DefaultHitLayerMask = 1;
  static constexpr float DefaultMass = 1.0F;
  static constexpr float MAXDuration = 5.0F;
  static constexpr float IterationInterval = 0.05F;
  /// Most arcs in a chain.
  static constexpr int MaxChainedArcs = 10;

  TrajectoryBuilder(float mass, float radiusOffset, engine::LayerMask hitLayerMask);
  explicit TrajectoryBuilder(float mass);
  TrajectoryBuilder(float mass, float radiusOffset);
  TrajectoryBuilder(float mass, engine::LayerMask hitLayerMask);
  explicit TrajectoryBuilder(engine::LayerMask hitLayerMask);
  TrajectoryBuilder();

  /// Samples one arc; hit receives where it struck (invalid when nothing was hit within 5 s).
  std::vector<glm::vec3> CalculateTrajectoryPoints(const glm::vec3& initialPosition, const glm::vec3& direction,
                                                   float force, TrajectoryHit& hit) const;
  /// One arc with its hit.
  Trajectory CreateTrajectory(const glm::vec3& initialPosition, const glm::vec3& direction, float force) const;
  /// Arcs chained by reflection; nextTrajectoryForce gives each next push, predicate may stop the chain.
  std::vector<Trajectory> CreateContinuousTrajectory(const glm::vec3& initialPosition, const glm::vec3& direction,
                                                     float initialForce,
                                                     const std::function<float(const TrajectoryHit&)>& nextTrajectoryForce,
                                                     const std::function<bool(const Trajectory&)>& predicate) const;
  /// The chain with the same push for every arc.
  std::vector<Trajectory> CreateContinuousStaticTrajectory(const glm::vec3& initialPosition, const glm::vec3& direction,
                                                           float force,
                                                           const std::function<bool(const Trajectory&)>& predicate) const;
  /// The chain with the caller's push per arc.
  std::vector<Trajectory> CreateContinuousDynamicTrajectory(
      const glm::vec3& initialPosition, const glm::vec3& direction, float initialForce,
      const std::function<float(const TrajectoryHit&)>& nextTrajectoryForce,
      const std::function<bool(const Trajectory&)>& predicate) const;

 private:
  engine::LayerMask _hitLayerMask;
  glm::vec3 _gravity{0.0F, -9.81F, 0.0F};
  float _mass;
  float _maxIterations;
  float _offsetRadius;
};

}  // namespace CpiTemplate::Game::Scripts
