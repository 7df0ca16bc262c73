#pragma once
// Plain per-instance records the renderer uploads; laid out as the shaders read them.

#include <glm/glm.hpp>

namespace engine::detail {

/// One mesh instance (also one blob shadow): 96 bytes.
struct MeshInstance {
  glm::mat4 model{1.0F};
  glm::vec4 color{1.0F};
  glm::vec4 emission{0.0F};
};

/// One particle: 48 bytes.
struct ParticleInstance {
  glm::vec4 positionSize{0.0F};
  glm::vec4 color{1.0F};
  glm::vec4 rotationSprite{0.0F};
};

}  // namespace engine::detail
