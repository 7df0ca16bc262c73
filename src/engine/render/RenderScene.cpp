/*
 * Finds or adds the one render registry of a World, picks the main light from it and steps its
 * particle systems on each update.
 */
#include "engine/render/RenderScene.h"

#include <limits>

#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

RenderScene::RenderScene(World& world) : _world(&world) {}

RenderScene::~RenderScene() = default;

RenderScene& RenderScene::Of(World& world) {
  if (auto* existing = world.GetSystem<RenderScene>()) return *existing;
  return world.AddSystem<RenderScene>(world);
}

int RenderScene::Order() const { return std::numeric_limits<int>::max(); }

Light* RenderScene::MainLight() const {
  Light* best = nullptr;
  for (Light* light : _lights.Items()) {
    // Strictly greater, so of two lights with equal intensity the earlier in the list wins.
    if (best == nullptr || light->Intensity > best->Intensity) best = light;
  }
  return best;
}

void RenderScene::OnUpdate() {
  const Time& time = _world->GetTime();
  Random& random = _world->GetRandom();
  // A copy: stepping never registers systems, but keep the loop independent of the registry anyway.
  _simulationScratch = _particleSystems.Items();
  for (ParticleSystem* ps : _simulationScratch) {
    // One shared random source feeds every system, so the order of the list decides which system
    // gets which picks.
    ps->Step(ps->Main.UseUnscaledTime ? time.UnscaledDeltaTime() : time.DeltaTime(), random);
  }
}

}  // namespace engine
