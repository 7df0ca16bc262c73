#pragma once
// The directional light (the sun): lights lit materials with Lambert shading
// from the direction its transform's forward points to. One light is used,
// the brightest enabled one. Main thread only.

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class RenderScene;

class Light : public Component {
 public:
  Light() = default;
  ~Light() override;

  /// Light colour, RGB 0…1.
  glm::vec3 Color{1.0F, 0.97F, 0.92F};
  /// Multiplier of the colour (1 is full strength).
  float Intensity = 1.0F;

  /// World direction the light travels in (its transform's forward).
  glm::vec3 Direction() const { return GetTransform().Forward(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderScene;
  RenderScene* _registeredIn = nullptr;
  int _renderSlot = -1;
};

}  // namespace engine
