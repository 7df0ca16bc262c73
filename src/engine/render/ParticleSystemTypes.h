#pragma once
// Settings and particle records of ParticleSystem, grouped in modules like the
// common engine's particle systems: main, emission, shape, colour and size
// over lifetime, rendering. Plain values with defaults; edit them at any time.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/math/Gradient.h"

namespace engine {

class Material;
class Random;

/// A value picked uniformly between Min and Max for each particle (equal ends give a constant).
struct FloatRange {
  /// Lower end.
  float Min = 0.0F;
  /// Upper end.
  float Max = 0.0F;
  /// Zero.
  FloatRange() = default;
  /// A constant.
  FloatRange(float value) : Min(value), Max(value) {}  // NOLINT(google-explicit-constructor)
  /// Random between two values.
  FloatRange(float min, float max) : Min(min), Max(max) {}
  /// One pick from random.
  float Pick(Random& random) const;
};

/// A colour picked between two colours (one random blend factor) for each particle; RGBA 0…1.
struct ColorRange {
  /// One end (blend factor 0).
  glm::vec4 Min{1.0F};
  /// The other end (blend factor 1).
  glm::vec4 Max{1.0F};
  /// Opaque white.
  ColorRange() = default;
  /// A constant colour.
  ColorRange(const glm::vec4& color) : Min(color), Max(color) {}  // NOLINT(google-explicit-constructor)
  /// Random between two colours.
  ColorRange(const glm::vec4& a, const glm::vec4& b) : Min(a), Max(b) {}
  /// One pick from random.
  glm::vec4 Pick(Random& random) const;
};

/// Volume new particles start in; the values match the common engine's shape types.
enum class ParticleShapeType : int {
  /// Anywhere in a sphere of Radius, moving outwards.
  Sphere = 0,
  /// The upper (+z) half of that sphere.
  Hemisphere = 2,
  /// From a disc of Radius in the x–y plane, moving along +z spread by Angle.
  Cone = 4,
  /// Anywhere in a box of BoxSize, moving along +z.
  Box = 5,
};

/// Where particles live once emitted.
enum class ParticleSimulationSpace : int {
  /// In the emitter's local frame: they move with the emitter.
  Local = 0,
  /// In the world: they stay behind as the emitter moves (trails).
  World = 1,
};

/// What Stop does to particles already emitted.
enum class ParticleStopBehavior : int {
  /// Removes them at once.
  StopEmittingAndClear = 0,
  /// Lets them live out their lifetime.
  StopEmitting = 1,
};

/// The picture of one particle.
enum class ParticleSprite : int {
  /// A soft round dot.
  Circle = 0,
  /// A flat square.
  Square = 1,
  /// A square piece of paper tumbling as it spins: it thins edge-on and flashes face-on (confetti).
  Confetti = 2,
};

/// Particles emitted at once at a time of each loop.
struct ParticleBurst {
  /// Seconds after the start of the loop.
  float Time = 0.0F;
  /// Particles per burst.
  int Count = 30;
  /// Number of bursts (at least 1).
  int Cycles = 1;
  /// Seconds between repeated bursts.
  float Interval = 0.01F;
};

/// One live particle.
struct Particle {
  /// In the simulation space, in world units.
  glm::vec3 Position{0.0F};
  /// In the simulation space, in world units per second.
  glm::vec3 Velocity{0.0F};
  /// Colour at birth, RGBA 0…1.
  glm::vec4 StartColor{1.0F};
  /// Edge length at birth, in world units.
  float StartSize = 1.0F;
  /// Rotation about the view axis, in degrees.
  float Rotation = 0.0F;
  /// Rotation speed, in degrees per second.
  float AngularVelocity = 0.0F;
  /// Seconds it lives in all.
  float StartLifetime = 1.0F;
  /// Seconds it has lived.
  float Age = 0.0F;
  /// Age as a part of the lifetime, 0…1.
  float NormalizedAge() const { return StartLifetime > 0.0F ? Age / StartLifetime : 1.0F; }
};

/// Duration, looping and the start values of every particle.
struct ParticleMainModule {
  /// Length of one loop, in seconds (at least 0.05).
  float Duration = 5.0F;
  /// Restarts the loop at its end; otherwise emission ends after Duration.
  bool Looping = true;
  /// Starts playing when the object becomes active (on the next simulation step).
  bool PlayOnAwake = true;
  /// Seconds from Play to the first emission.
  FloatRange StartDelay{0.0F};
  /// Seconds each particle lives.
  FloatRange StartLifetime{5.0F};
  /// Initial speed along the shape's direction, in world units per second.
  FloatRange StartSpeed{5.0F};
  /// Initial size, in world units.
  FloatRange StartSize{1.0F};
  /// Initial rotation, in degrees.
  FloatRange StartRotation{0.0F};
  /// Rotation speed, in degrees per second.
  FloatRange AngularVelocity{0.0F};
  /// Initial colour.
  ColorRange StartColor{};
  /// Multiplier of the world's gravity (9.81 units/s² down); 0 floats.
  float GravityModifier = 0.0F;
  /// Where particles live.
  ParticleSimulationSpace SimulationSpace = ParticleSimulationSpace::Local;
  /// Most particles alive at once; further emission is dropped.
  int MaxParticles = 1000;
  /// Simulates on real time instead of scaled game time.
  bool UseUnscaledTime = false;
  /// Skips the simulation, and drops the particles, while the emitter is further behind the main camera than
  /// its particles reach; for world-space systems on moving objects whose particles stay behind the emitter.
  bool CullBehindCamera = false;
};

/// How many particles are emitted.
struct ParticleEmissionModule {
  /// Turns continuous emission and bursts on or off (Emit() still works).
  bool Enabled = true;
  /// Particles per second while playing.
  float RateOverTime = 10.0F;
  /// Particles per world unit the emitter moves while playing.
  float RateOverDistance = 0.0F;
  /// Bursts of each loop.
  std::vector<ParticleBurst> Bursts;
};

/// Where particles start and which way they fly.
struct ParticleShapeModule {
  /// Off: particles start at the emitter and fly along +z.
  bool Enabled = true;
  /// The volume.
  ParticleShapeType ShapeType = ParticleShapeType::Cone;
  /// Sphere, hemisphere and cone radius, in world units.
  float Radius = 1.0F;
  /// Cone opening from +z, in degrees (0 is a straight cylinder).
  float Angle = 25.0F;
  /// Box size, in world units.
  glm::vec3 BoxSize{1.0F};
};

/// Colour multiplier over each particle's life.
struct ParticleColorOverLifetimeModule {
  /// Off: particles keep their start colour.
  bool Enabled = false;
  /// Evaluated at the particle's normalised age; multiplies its start colour.
  Gradient Color;
};

/// Size multiplier over each particle's life, blended linearly from Start to End.
struct ParticleSizeOverLifetimeModule {
  /// Off: particles keep their start size.
  bool Enabled = false;
  /// Multiplier at birth.
  float Start = 1.0F;
  /// Multiplier at the end of life.
  float End = 0.0F;
};

/// How particles are drawn: camera-facing quads.
struct ParticleRenderModule {
  /// Particle material (its main colour multiplies, its blend mode applies); null: alpha-blended white.
  std::shared_ptr<engine::Material> Material;
  /// The picture of each particle.
  ParticleSprite Sprite = ParticleSprite::Circle;
};

}  // namespace engine
