/*
 * Works out flight paths as lists of points from the launch values, gravity and physics queries.
 * CalculateTrajectoryPoints does the work for one arc, CreateTrajectory packs its points and hit
 * together, and CreateContinuousTrajectory feeds each arc's end point and reflected direction into
 * the next. The static and dynamic variants differ only in where the next force comes from.
 * Gravity is read once, in the constructor, so a builder does not notice later changes to it.
 */
#include "game/finish/TrajectoryBuilder.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/PhysicsWorld.h"

namespace CpiTemplate::Game::Scripts {

// Mirrors the travel direction about the surface normal to get the launch direction of a following
// arc: (0.6, -0.8, 0) on a floor with normal (0, 1, 0) becomes (0.6, 0.8, 0). A hit without a game
// object still counts as valid, with layer 0 and no transform.
TrajectoryHit::TrajectoryHit(const engine::RaycastHit& hit, const glm::vec3& direction)
    : rayHit(hit),
      collider(hit.collider),
      layer(hit.gameObject != nullptr ? hit.gameObject->Layer() : 0),
      transform(hit.gameObject != nullptr ? &hit.gameObject->GetTransform() : nullptr),
      point(hit.point),
      hitDirection(direction),
      reflectionDirection(glm::reflect(direction, hit.normal)),
      isValid(true) {}

float Trajectory::Lenght() const {
  float total = 0.0F;
  for (std::size_t i = 1; i < Path.size(); ++i) total += glm::distance(Path[i - 1], Path[i]);
  return total;
}

glm::vec3 Trajectory::LastPoint() const { return Path.empty() ? glm::vec3(0.0F) : Path.back(); }

// 5 s divided by 0.05 s gives 100 samples. A radiusOffset below DefaultOffset, even a negative
// one, becomes 0.01. Without a world or physics system the default gravity stays.
TrajectoryBuilder::TrajectoryBuilder(float mass, float radiusOffset, engine::LayerMask hitLayerMask)
    : _hitLayerMask(hitLayerMask),
      _mass(mass),
      _maxIterations(MAXDuration / IterationInterval),
      _offsetRadius(std::max(radiusOffset, DefaultOffset)) {
  if (auto* world = engine::World::TryCurrent()) {
    if (auto* physics = world->GetSystem<engine::PhysicsWorld>()) _gravity = physics->Gravity();
  }
}

TrajectoryBuilder::TrajectoryBuilder(float mass) : TrajectoryBuilder(mass, DefaultOffset, DefaultHitLayerMask) {}
TrajectoryBuilder::TrajectoryBuilder(float mass, float radiusOffset)
    : TrajectoryBuilder(mass, radiusOffset, DefaultHitLayerMask) {}
TrajectoryBuilder::TrajectoryBuilder(float mass, engine::LayerMask hitLayerMask)
    : TrajectoryBuilder(mass, DefaultOffset, hitLayerMask) {}
TrajectoryBuilder::TrajectoryBuilder(engine::LayerMask hitLayerMask)
    : TrajectoryBuilder(DefaultMass, DefaultOffset, hitLayerMask) {}
TrajectoryBuilder::TrajectoryBuilder() : TrajectoryBuilder(DefaultMass, DefaultOffset, DefaultHitLayerMask) {}

std::vector<glm::vec3> TrajectoryBuilder::CalculateTrajectoryPoints(const glm::vec3& initialPosition,
                                                                    const glm::vec3& direction, float force,
                                                                    TrajectoryHit& hit) const {
  hit = TrajectoryHit();
  std::vector<glm::vec3> points{initialPosition};
  auto* world = engine::World::TryCurrent();
  auto* physics = world != nullptr ? world->GetSystem<engine::PhysicsWorld>() : nullptr;
  const float step = world != nullptr ? world->GetTime().FixedDeltaTime() : 0.02F;
  // Treats the force as acting for one physics step: force 500 on mass 1 with a 0.02 s step
  // launches at 10 units per second along a unit direction. The mass must not be zero.
  const glm::vec3 velocity = direction * force / _mass * step;
  glm::vec3 previous = initialPosition;
  const int iterations = static_cast<int>(_maxIterations);
  for (int k = 1; k < iterations + 1; ++k) {
    const float t = static_cast<float>(k) * IterationInterval;
    // Computed from the launch point, not from the previous sample, so rounding errors do not
    // build up. With gravity -50, t = 0.1 lowers the path by 0.25.
    glm::vec3 sample = initialPosition + velocity * t;
    sample.y += 0.5F * _gravity.y * t * t;
    points.push_back(sample);
    const glm::vec3 delta = sample - previous;
    const float s = glm::length(delta);
    const glm::vec3 d = engine::math::SafeNormalize(delta);
    // The probe starts at the new sample and looks ahead along the last step. A step of 0.5 gives
    // a probe of 1.0. With radius 0.01, a step of 0.005 gives 0.01, which is below 0.02, so the
    // probe becomes 0.03.
    float probe = 2.0F * s;
    if (probe < 2.0F * _offsetRadius) probe = 2.0F * s + 2.0F * _offsetRadius;
    if (physics != nullptr && s > 0.0F) {
      if (auto sphere = physics->SphereCast(sample, _offsetRadius, d, probe, _hitLayerMask)) {
        points.push_back(sample + d * sphere->distance);
        hit = TrajectoryHit(*sphere, d);
        return points;
      }
      // Tried only when the sphere found nothing. A ray ends on the surface itself, so the normal
      // moves the point out by the radius, keeping the body clear of it.
      if (auto ray = physics->Raycast(sample, d, probe, _hitLayerMask)) {
        points.push_back(sample + ray->normal * _offsetRadius + d * ray->distance);
        hit = TrajectoryHit(*ray, d);
        return points;
      }
    }
    previous = sample;
  }
  return points;
}

Trajectory TrajectoryBuilder::CreateTrajectory(const glm::vec3& initialPosition, const glm::vec3& direction,
                                               float force) const {
  Trajectory trajectory;
  trajectory.Path = CalculateTrajectoryPoints(initialPosition, direction, force, trajectory.Hit);
  return trajectory;
}

std::vector<Trajectory> TrajectoryBuilder::CreateContinuousTrajectory(
    const glm::vec3& initialPosition, const glm::vec3& direction, float initialForce,
    const std::function<float(const TrajectoryHit&)>& nextTrajectoryForce,
    const std::function<bool(const Trajectory&)>& predicate) const {
  std::vector<Trajectory> arcs;
  glm::vec3 position = initialPosition;
  glm::vec3 dir = direction;
  float force = initialForce;
  for (int i = 0; i < MaxChainedArcs; ++i) {
    Trajectory arc = CreateTrajectory(position, dir, force);
    // Runs before the stop test, so the callback also receives the last arc's hit and must cope
    // with isValid being false. An empty callback keeps the current force.
    if (nextTrajectoryForce) force = nextTrajectoryForce(arc.Hit);
    position = arc.LastPoint();
    dir = arc.Hit.reflectionDirection;
    // A miss ends the chain because there is no surface to bounce off. The arc is read here and
    // above, before the move below gives its path away.
    const bool stop = !arc.Hit.isValid || (predicate && predicate(arc));
    arcs.push_back(std::move(arc));
    if (stop) break;
  }
  return arcs;
}

std::vector<Trajectory> TrajectoryBuilder::CreateContinuousStaticTrajectory(
    const glm::vec3& initialPosition, const glm::vec3& direction, float force,
    const std::function<bool(const Trajectory&)>& predicate) const {
  return CreateContinuousTrajectory(initialPosition, direction, force, [force](const TrajectoryHit&) { return force; },
                                    predicate);
}

std::vector<Trajectory> TrajectoryBuilder::CreateContinuousDynamicTrajectory(
    const glm::vec3& initialPosition, const glm::vec3& direction, float initialForce,
    const std::function<float(const TrajectoryHit&)>& nextTrajectoryForce,
    const std::function<bool(const Trajectory&)>& predicate) const {
  return CreateContinuousTrajectory(initialPosition, direction, initialForce, nextTrajectoryForce, predicate);
}

}  // namespace CpiTemplate::Game::Scripts
