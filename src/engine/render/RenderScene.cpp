#include "engine/render/RenderScene.h"

#include <limits>

#include <glm/glm.hpp>

#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

RenderScene::RenderScene(World& world) : _world(&world) {
  // Seeded from a copy of the world's source, so particles follow the world's seed without drawing from it.
  Random copy = world.GetRandom();
  _particleRandom.Seed(copy.Engine()());
}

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

void RenderScene::SetParticlesSimulated(bool simulated) {
  if (simulated == _particlesSimulated) return;
  _particlesSimulated = simulated;
  // Off drops what is alive; back on, emission over distance starts from where each emitter is now.
  for (ParticleSystem* ps : _particleSystems.Items()) ps->Hide();
}

void RenderScene::OnUpdate() {
  const Time& time = _world->GetTime();
  // A copy: stepping never registers systems, but keep the loop independent of the registry anyway.
  _simulationScratch = _particleSystems.Items();
  // Without particles a system behind the camera has nothing to save: every system keeps its time.
  bool anyCulled = false;
  if (_particlesSimulated) {
    for (const ParticleSystem* ps : _simulationScratch) anyCulled = anyCulled || ps->Main.CullBehindCamera;
  }
  const Camera* camera = anyCulled ? Camera::Main() : nullptr;
  glm::vec3 eye(0.0F);
  glm::vec3 forward(0.0F, 0.0F, 1.0F);
  if (camera != nullptr) {
    eye = camera->GetTransform().Position();
    forward = camera->GetTransform().Rotation() * glm::vec3(0.0F, 0.0F, 1.0F);  // cameras look along +z
  }
  for (ParticleSystem* ps : _simulationScratch) {
    if (camera != nullptr && ps->Main.CullBehindCamera &&
        glm::dot(ps->GetTransform().Position() - eye, forward) < -ps->Reach()) {
      ps->Hide();
      continue;
    }
    ps->Step(ps->Main.UseUnscaledTime ? time.UnscaledDeltaTime() : time.DeltaTime(), _particleRandom);
  }
}

}  // namespace engine
