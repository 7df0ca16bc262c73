/*
 * Advances emitters and their particles by discrete steps. Step does the per-frame work: it starts
 * a pending play-on-awake, ages and moves live particles, then turns elapsed time and emitter
 * movement into counts that Spawn fills from the shape and the start ranges. Play, Stop and Pause
 * only change state that the next Step reads, while Emit goes straight to Spawn. Fractions of a
 * particle are carried in accumulators between steps, and random draws come from the RenderScene's
 * source, so their order affects the outcome.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/RenderScene.h"

namespace engine {
namespace {

constexpr float kGravity = 9.81F;
// A zero duration would make every segment in Step's loop zero long, so a looping system would
// never use up the remaining time.
constexpr float kMinDuration = 0.05F;

// Uniform over the sphere: equal slices of z cover equal areas, so z and the angle can be drawn
// independently. The max keeps rounding from handing sqrt a negative number.
glm::vec3 RandomUnitVector(Random& random) {
  const float z = random.Range(-1.0F, 1.0F);
  const float phi = random.Range(0.0F, glm::two_pi<float>());
  const float r = std::sqrt(std::max(0.0F, 1.0F - z * z));
  return {r * std::cos(phi), r * std::sin(phi), z};
}

// Position and unit direction of a new particle in the emitter's local frame.
void SampleShape(const ParticleShapeModule& shape, Random& random, glm::vec3& position, glm::vec3& direction) {
  if (!shape.Enabled) {
    position = glm::vec3(0.0F);
    direction = glm::vec3(0.0F, 0.0F, 1.0F);
    return;
  }
  switch (shape.ShapeType) {
    case ParticleShapeType::Sphere:
    case ParticleShapeType::Hemisphere: {
      direction = RandomUnitVector(random);
      // Folding the lower half upwards keeps the directions evenly spread.
      if (shape.ShapeType == ParticleShapeType::Hemisphere) direction.z = std::abs(direction.z);
      // Cube root: uniform over the volume, not crowded at the centre.
      position = direction * (shape.Radius * std::cbrt(random.Value()));
      return;
    }
    case ParticleShapeType::Cone: {
      // Square root: uniform over the disc's area. The same f scales the lean below, so with Angle
      // 25 a particle at half the radius leans 12.5 degrees.
      const float f = std::sqrt(random.Value());
      const float phi = random.Range(0.0F, glm::two_pi<float>());
      const glm::vec2 onDisc(std::cos(phi), std::sin(phi));
      position = glm::vec3(onDisc * (f * shape.Radius), 0.0F);
      // Particles at the rim lean out by the full angle, those at the centre fly straight.
      const float lean = glm::radians(std::clamp(shape.Angle, 0.0F, 89.0F)) * f;
      direction = glm::vec3(onDisc * std::sin(lean), std::cos(lean));
      return;
    }
    case ParticleShapeType::Box: {
      const glm::vec3 h = shape.BoxSize * 0.5F;
      position = glm::vec3(random.Range(-h.x, h.x), random.Range(-h.y, h.y), random.Range(-h.z, h.z));
      direction = glm::vec3(0.0F, 0.0F, 1.0F);
      return;
    }
  }
  // Reached only by a value outside the enumerators; both outputs must still be set because Spawn
  // passes them in uninitialised.
  position = glm::vec3(0.0F);
  direction = glm::vec3(0.0F, 0.0F, 1.0F);
}

}  // namespace

// Equal ends draw no random number, so turning a constant into a range shifts every later pick
// from the same source.
float FloatRange::Pick(Random& random) const { return Min == Max ? Min : random.Range(Min, Max); }

glm::vec4 ColorRange::Pick(Random& random) const {
  return Min == Max ? Min : glm::mix(Min, Max, random.Value());
}

ParticleSystem::~ParticleSystem() {
  if (_registeredIn != nullptr) _registeredIn->_particleSystems.Remove(_renderSlot);
}

void ParticleSystem::OnEnable() {
  if (_registeredIn == nullptr) {
    _registeredIn = &RenderScene::Of(World::Current());
    _registeredIn->_particleSystems.Add(*this, _renderSlot);
  }
  // Only marks the start; Step performs it, reading Main at that moment.
  _playOnAwakePending = true;
  _lastEmitterPosition = GetTransform().Position();
}

void ParticleSystem::OnDisable() {
  _state = State::Stopped;
  _emitting = false;
  _playOnAwakePending = false;
  _particles.clear();
  if (_registeredIn == nullptr) return;
  _registeredIn->_particleSystems.Remove(_renderSlot);
  // Cleared so that the destructor does not remove the slot a second time and OnEnable registers
  // again.
  _registeredIn = nullptr;
}

// This system comes first and exactly once, whether or not the child search returns it too.
std::vector<ParticleSystem*> ParticleSystem::Cascade(bool withChildren) {
  std::vector<ParticleSystem*> out{this};
  if (!withChildren) return out;
  for (ParticleSystem* ps : GetGameObject().GetComponentsInChildren<ParticleSystem>()) {
    if (ps != this) out.push_back(ps);
  }
  return out;
}

// Existing particles are kept, so those left over from a Stop live on beside the new ones. The
// start delay is picked anew each time.
void ParticleSystem::Restart(Random& random) {
  _state = State::Playing;
  _emitting = true;
  _time = 0.0F;
  _rateAccumulator = 0.0F;
  _distanceAccumulator = 0.0F;
  _delayLeft = std::max(0.0F, Main.StartDelay.Pick(random));
  _lastEmitterPosition = GetTransform().Position();
}

void ParticleSystem::PlaySelf() {
  _playOnAwakePending = false;
  // Resuming keeps the loop time, remaining delay and accumulators. A non-looping system stays
  // Playing until its last particle dies, so Play during that tail does nothing.
  if (_state == State::Paused) {
    _state = State::Playing;
    return;
  }
  if (_state == State::Playing) return;
  Restart(RenderScene::Of(World::Current()).ParticleRandom());
}

void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* ps : Cascade(withChildren)) ps->PlaySelf();
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
  for (ParticleSystem* ps : Cascade(withChildren)) {
    // Without this, a Stop made before the first step would be undone by the pending
    // play-on-awake.
    ps->_playOnAwakePending = false;
    ps->_state = State::Stopped;
    ps->_emitting = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) ps->_particles.clear();
  }
}

void ParticleSystem::Pause(bool withChildren) {
  for (ParticleSystem* ps : Cascade(withChildren)) {
    ps->_playOnAwakePending = false;
    if (ps->_state == State::Playing) ps->_state = State::Paused;
  }
}

void ParticleSystem::Clear(bool withChildren) {
  for (ParticleSystem* ps : Cascade(withChildren)) ps->_particles.clear();
}

void ParticleSystem::Emit(int count) { Spawn(count, RenderScene::Of(World::Current()).ParticleRandom()); }

void ParticleSystem::Simulate(float seconds) { Step(seconds, RenderScene::Of(World::Current()).ParticleRandom()); }

// A paused system counts as alive only through its remaining particles.
bool ParticleSystem::IsAlive(bool withChildren) const {
  if (IsPlaying() || !_particles.empty()) return true;
  if (!withChildren) return false;
  for (const ParticleSystem* ps : GetGameObject().GetComponentsInChildren<ParticleSystem>()) {
    if (ps != this && (ps->IsPlaying() || ps->ParticleCount() > 0)) return true;
  }
  return false;
}

// Estimates from the largest values of each range: shape size, speed × life + ½·g·life², and
// particle size. With the default modules that is 1 + 5 × 5 + 1 = 27 units.
float ParticleSystem::Reach() const {
  const float shape = Shape.Enabled ? std::max({Shape.Radius, glm::length(Shape.BoxSize) * 0.5F}) : 0.0F;
  const float life = std::max(Main.StartLifetime.Min, Main.StartLifetime.Max);
  const float flight = std::max(std::abs(Main.StartSpeed.Min), std::abs(Main.StartSpeed.Max)) * life +
                       0.5F * kGravity * std::abs(Main.GravityModifier) * life * life;
  return shape + flight + std::max(Main.StartSize.Min, Main.StartSize.Max);
}

void ParticleSystem::Hide() {
  _particles.clear();
  // Keeps movement made while hidden out of the distance emission; at 2 particles per unit, 50
  // hidden units would otherwise release 100 at once.
  _lastEmitterPosition = GetTransform().Position();
}

void ParticleSystem::Spawn(int count, Random& random) {
  if (_registeredIn != nullptr && !_registeredIn->ParticlesSimulated()) return;
  // Negative when MaxParticles was lowered below the live count; nothing is spawned then. With 990
  // of 1000 alive, a request for 30 yields 10 and the rest are lost, not postponed.
  const int room = std::max(Main.MaxParticles, 0) - static_cast<int>(_particles.size());
  count = std::min(count, room);
  if (count <= 0) return;
  const Transform& t = GetTransform();
  const bool world = Main.SimulationSpace == ParticleSimulationSpace::World;
  const glm::mat4& toWorld = t.LocalToWorldMatrix();
  const glm::quat rotation = t.Rotation();
  for (int i = 0; i < count; ++i) {
    glm::vec3 position;
    glm::vec3 direction;
    SampleShape(Shape, random, position, direction);
    Particle p;
    const float speed = Main.StartSpeed.Pick(random);
    if (world) {
      // The full matrix applies the emitter's scale to the start position, while the velocity is
      // only rotated, so scale does not change speed.
      p.Position = glm::vec3(toWorld * glm::vec4(position, 1.0F));
      p.Velocity = rotation * direction * speed;
    } else {
      p.Position = position;
      p.Velocity = direction * speed;
    }
    p.StartLifetime = std::max(Main.StartLifetime.Pick(random), 1e-4F);
    p.StartSize = Main.StartSize.Pick(random);
    p.Rotation = Main.StartRotation.Pick(random);
    p.AngularVelocity = Main.AngularVelocity.Pick(random);
    p.StartColor = Main.StartColor.Pick(random);
    _particles.push_back(p);
  }
}

void ParticleSystem::EmitOverTime(float from, float to, Random& random) {
  if (!Emission.Enabled) return;
  // The fraction carries over: at 10 per second and 0.016 s steps, 0.16 is added each time, and
  // the seventh step reaches 1.12, emits one and keeps 0.12.
  _rateAccumulator += std::max(Emission.RateOverTime, 0.0F) * (to - from);
  int count = static_cast<int>(std::floor(_rateAccumulator));
  _rateAccumulator -= static_cast<float>(count);
  for (const ParticleBurst& burst : Emission.Bursts) {
    for (int c = 0; c < std::max(burst.Cycles, 1); ++c) {
      const float at = burst.Time + static_cast<float>(c) * std::max(burst.Interval, 0.0F);
      // Half-open, so a burst on the border of two segments fires once. One at time 0 fires as the
      // loop starts; cycles falling at or after the loop's end do not fire.
      if (at >= from && at < to) count += std::max(burst.Count, 0);
    }
  }
  Spawn(count, random);
}

void ParticleSystem::Step(float seconds, Random& random) {
  if (_playOnAwakePending) {
    _playOnAwakePending = false;
    // The step goes on after the restart, so emission can begin within this same call.
    if (Main.PlayOnAwake && _state == State::Stopped) Restart(random);
  }
  if (_state == State::Paused || seconds <= 0.0F) return;
  if (_particles.empty() && _state != State::Playing) return;  // nothing alive and nothing to emit

  // Age and move what exists, then emit: a particle born this step starts at age 0.
  const bool world = Main.SimulationSpace == ParticleSimulationSpace::World;
  glm::vec3 gravity(0.0F, -kGravity * Main.GravityModifier, 0.0F);
  // Local particles turn with the emitter, so world-down gravity is brought into its frame;
  // otherwise a tilted emitter would make them fall sideways.
  if (!world && !_particles.empty()) gravity = glm::inverse(GetTransform().Rotation()) * gravity;
  const bool hasGravity = Main.GravityModifier != 0.0F;  // without it velocities never change
  for (std::size_t i = 0; i < _particles.size();) {
    Particle& p = _particles[i];
    p.Age += seconds;
    if (p.Age >= p.StartLifetime) {
      // Fills the gap with the last particle, which makes removal cheap but does not keep the
      // order. The index stays put because the moved particle has not been stepped yet.
      p = _particles.back();
      _particles.pop_back();
      continue;
    }
    if (hasGravity) p.Velocity += gravity * seconds;
    p.Position += p.Velocity * seconds;
    p.Rotation += p.AngularVelocity * seconds;
    ++i;
  }

  if (_state != State::Playing) return;
  // Unseen (nothing is drawn), the loop keeps its timing but nothing is emitted or moved.
  const bool seen = _registeredIn == nullptr || _registeredIn->ParticlesSimulated();
  const glm::vec3 emitterPosition = seen ? GetTransform().Position() : _lastEmitterPosition;
  if (_emitting) {
    float remaining = seconds;
    // The delay consumes only its share: 0.1 s left in a 0.25 s step leaves 0.15 s for emission.
    if (_delayLeft > 0.0F) {
      const float used = std::min(_delayLeft, remaining);
      _delayLeft -= used;
      remaining -= used;
    }
    if (seen && remaining > 0.0F && Emission.Enabled && Emission.RateOverDistance > 0.0F) {
      _distanceAccumulator += glm::distance(emitterPosition, _lastEmitterPosition) * Emission.RateOverDistance;
      const int n = static_cast<int>(std::floor(_distanceAccumulator));
      _distanceAccumulator -= static_cast<float>(n);
      Spawn(n, random);
    }
    const float duration = std::max(Main.Duration, kMinDuration);
    // Splits the step at loop ends so bursts near the seam are not missed. With a duration of 1, a
    // time of 0.9 and a step of 0.25, it emits for 0.9 to 1.0, then for 0 to 0.15.
    while (remaining > 0.0F && _emitting) {
      const float segment = std::min(remaining, duration - _time);
      if (seen) EmitOverTime(_time, _time + segment, random);
      _time += segment;
      remaining -= segment;
      if (_time >= duration) {
        if (Main.Looping) {
          _time = 0.0F;
        } else {
          _time = duration;
          _emitting = false;
        }
      }
    }
  }
  // Updated during the start delay too, so distance covered in earlier delayed steps is not
  // emitted afterwards.
  _lastEmitterPosition = emitterPosition;
  if (!_emitting && _particles.empty()) _state = State::Stopped;
}

}  // namespace engine
