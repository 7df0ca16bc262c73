#pragma once
// A flat coloured sprite: a MeshRenderer of the shared unit quad (x–y plane,
// facing −z) with its own unlit, double-sided, alpha-blended material, so
// setting its colour tints only this sprite. Sprites batch with each other
// like any renderers of one mesh. Size comes from the object's scale.

#include <glm/glm.hpp>

#include "engine/render/MeshRenderer.h"

namespace engine {

class SpriteRenderer : public MeshRenderer {
 public:
  /// A white sprite.
  SpriteRenderer();

  /// The sprite colour, straight RGBA 0…1.
  glm::vec4 GetColor() { return GetMaterial().GetColor(); }
  /// Tints the sprite.
  void SetColor(const glm::vec4& color) { GetMaterial().SetColor(color); }
};

}  // namespace engine
