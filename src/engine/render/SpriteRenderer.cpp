/*
 * Configures the inherited mesh renderer once, at construction; later tinting goes through the
 * same GetMaterial() that is set up here.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/render/MeshPrimitives.h"

namespace engine {

SpriteRenderer::SpriteRenderer() {
  SetMesh(MeshPrimitives::Shared(PrimitiveType::Quad));
  Material& own = GetMaterial();
  own.SetName("Sprite");
  own.SetShader(MaterialShader::Unlit);
  own.SetBlend(MaterialBlend::Transparent);
  own.SetDoubleSided(true);
}

}  // namespace engine
