#pragma once
// The render side of a World: the settings (fog, ambient, sky) and the
// registry of everything drawable — mesh renderers, blob shadows, particle
// systems and lights that are active and enabled — plus the particle
// simulation, which runs here in OnUpdate on scaled time, after the
// components' Update and the tweens. Particles draw their start values from
// this scene's own random source, so what gameplay draws from the World's
// never depends on how many particles were emitted; systems that opt in
// (Main.CullBehindCamera) are not simulated while they sit behind the main
// camera. A world that draws nothing can turn the particles off
// (SetParticlesSimulated): play state and loop timing still advance, for
// every system, behind the camera or not.
//
// It is added to a World on first use (by the first renderer component, by
// RenderSettings::Current() or by a Renderer/NullRenderer) and sorts after
// every other system, so adding it mid-frame never reorders the others.
// Both the GL Renderer and the headless NullRenderer read it; components
// work the same with either, or with neither. Main thread only.

#include <vector>

#include "engine/core/Random.h"
#include "engine/core/System.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/detail/ComponentList.h"

namespace engine {

class BlobShadow;
class Light;
class MeshRenderer;
class ParticleSystem;
class World;

class RenderScene final : public System {
 public:
  /// The render side of world; prefer Of(world), which adds it once.
  explicit RenderScene(World& world);
  ~RenderScene() override;
  RenderScene(const RenderScene&) = delete;
  RenderScene& operator=(const RenderScene&) = delete;

  /// The RenderScene of world, added when it has none.
  static RenderScene& Of(World& world);

  /// The world this belongs to.
  World& GetWorld() const { return *_world; }
  /// Fog, ambient and sky.
  RenderSettings& Settings() { return _settings; }
  /// Fog, ambient and sky.
  const RenderSettings& Settings() const { return _settings; }

  /// Mesh renderers that are enabled on active objects, in no particular order.
  const std::vector<MeshRenderer*>& MeshRenderers() const { return _meshRenderers.Items(); }
  /// Blob shadows that are enabled on active objects.
  const std::vector<BlobShadow*>& BlobShadows() const { return _blobShadows.Items(); }
  /// Particle systems that are enabled on active objects.
  const std::vector<ParticleSystem*>& ParticleSystems() const { return _particleSystems.Items(); }
  /// Lights that are enabled on active objects.
  const std::vector<Light*>& Lights() const { return _lights.Items(); }
  /// The random source particle start values come from (cosmetic only, apart from the World's).
  Random& ParticleRandom() { return _particleRandom; }
  /// The brightest enabled light, or null (then only ambient light and emission shade lit surfaces).
  Light* MainLight() const;

  /// Whether particle systems emit and move particles (the default). A world that draws no frame may turn
  /// it off: systems then keep their play state and loop timing but hold no particles.
  void SetParticlesSimulated(bool simulated);
  /// Whether particle systems emit and move particles.
  bool ParticlesSimulated() const { return _particlesSimulated; }

  /// Advances every registered particle system by this frame's time.
  void OnUpdate() override;
  /// Last of all systems.
  int Order() const override;

 private:
  friend class MeshRenderer;
  friend class BlobShadow;
  friend class ParticleSystem;
  friend class Light;

  World* _world;
  RenderSettings _settings;
  detail::ComponentList<MeshRenderer> _meshRenderers;
  detail::ComponentList<BlobShadow> _blobShadows;
  detail::ComponentList<ParticleSystem> _particleSystems;
  detail::ComponentList<Light> _lights;
  std::vector<ParticleSystem*> _simulationScratch;
  Random _particleRandom;
  bool _particlesSimulated = true;
};

}  // namespace engine
