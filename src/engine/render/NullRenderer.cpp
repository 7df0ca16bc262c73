/*
 * Tallies per frame what the world's RenderScene holds, without drawing it. Renderers without a
 * mesh are left out, and UI commands count only if a provider is set and returns data.
 */
#include "engine/render/NullRenderer.h"

#include "engine/core/World.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderScene.h"

namespace engine {

NullRenderer::NullRenderer(World& world) : _world(&world) { RenderScene::Of(world); }

void NullRenderer::OnRender() {
  const RenderScene& scene = RenderScene::Of(*_world);
  // Starts from fresh counters so nothing adds up across frames; just the frame number carries
  // over.
  RenderStats stats;
  stats.Frame = _stats.Frame + 1;
  for (const MeshRenderer* r : scene.MeshRenderers()) {
    if (r->GetMesh() != nullptr) ++stats.MeshInstances;
  }
  stats.Shadows = static_cast<int>(scene.BlobShadows().size());
  for (const ParticleSystem* ps : scene.ParticleSystems()) stats.Particles += ps->ParticleCount();
  if (_uiProvider) {
    if (const UiDrawData* ui = _uiProvider()) stats.UiCommands = static_cast<int>(ui->Commands.size());
  }
  _stats = stats;
}

}  // namespace engine
