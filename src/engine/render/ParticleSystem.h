#pragma once
// A particle emitter: bursts and continuous emission from a shape, start
// values picked from ranges with the World's seeded random source, gravity,
// colour and size over lifetime, local or world simulation space, drawn as
// camera-facing quads in one instanced draw per system.
//
// Simulation: RenderScene steps every active system once per frame in its
// OnUpdate, on scaled time unless Main.UseUnscaledTime. Play, Stop, Clear and
// Pause act on this system and, withChildren, on every particle system on
// active descendants (the common engine's cascade). PlayOnAwake starts the
// system at the first step after its object becomes active, so settings made
// right after AddComponent still count; deactivating the object stops it and
// removes its particles. Main thread only.

#include <vector>

#include "engine/core/Component.h"
#include "engine/render/ParticleSystemTypes.h"

namespace engine {

class RenderScene;
class Random;

class ParticleSystem : public Component {
 public:
  ParticleSystem() = default;
  ~ParticleSystem() override;

  /// Duration, looping and start values.
  ParticleMainModule Main;
  /// Rate and bursts.
  ParticleEmissionModule Emission;
  /// Emission volume and directions.
  ParticleShapeModule Shape;
  /// Colour multiplier over lifetime.
  ParticleColorOverLifetimeModule ColorOverLifetime;
  /// Size multiplier over lifetime.
  ParticleSizeOverLifetimeModule SizeOverLifetime;
  /// Material and sprite.
  ParticleRenderModule Render;

  /// Starts (from the beginning of the loop) or resumes after Pause; no effect while playing.
  void Play(bool withChildren = true);
  /// Stops emitting; particles live on, or are removed with StopEmittingAndClear.
  void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  /// Freezes emission and particles until Play.
  void Pause(bool withChildren = true);
  /// Removes every particle (playing state unchanged).
  void Clear(bool withChildren = true);
  /// Emits count particles now, playing or not (bounded by Main.MaxParticles).
  void Emit(int count);
  /// Advances this system alone by seconds (tests and pre-warming); the frame step does this for every system.
  void Simulate(float seconds);

  /// True from Play until Stop, or until a non-looping system has emitted its loop and every particle died.
  bool IsPlaying() const { return _state == State::Playing; }
  /// True while paused.
  bool IsPaused() const { return _state == State::Paused; }
  /// True when neither playing nor paused.
  bool IsStopped() const { return _state == State::Stopped; }
  /// True while new particles are still being emitted.
  bool IsEmitting() const { return _state == State::Playing && _emitting; }
  /// True while playing or while particles remain (withChildren: of any child system too).
  bool IsAlive(bool withChildren = true) const;
  /// Number of live particles.
  int ParticleCount() const { return static_cast<int>(_particles.size()); }
  /// Seconds into the current loop.
  float Time() const { return _time; }
  /// The live particles, in the simulation space; valid until the next simulation step.
  const std::vector<Particle>& Particles() const { return _particles; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderScene;
  enum class State { Stopped, Playing, Paused };

  std::vector<ParticleSystem*> Cascade(bool withChildren);
  void PlaySelf();
  void Step(float seconds, Random& random);
  void EmitOverTime(float from, float to, Random& random);
  void Spawn(int count, Random& random);
  void Restart(Random& random);
  // Furthest a particle gets from the emitter: its shape, its flight and its size.
  float Reach() const;
  // Drops the particles of a culled system; it emits again from where the emitter is once it is simulated.
  void Hide();

  std::vector<Particle> _particles;
  State _state = State::Stopped;
  float _time = 0.0F;
  float _delayLeft = 0.0F;
  float _rateAccumulator = 0.0F;
  float _distanceAccumulator = 0.0F;
  glm::vec3 _lastEmitterPosition{0.0F};
  bool _emitting = false;
  bool _playOnAwakePending = false;
  bool _needsRestart = false;
  RenderScene* _registeredIn = nullptr;
  int _renderSlot = -1;
};

}  // namespace engine
