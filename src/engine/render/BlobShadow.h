#pragma once
// A soft dark disc under an object: a flat, transparent quad with a radial
// gradient, lying in its object's local x–y plane. The game places it (a
// ray or box cast down to the ground, then position on the hit point and
// forward along the hit normal); the renderer only draws it, lifted slightly
// along the normal so it never fights with the ground. Main thread only.

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class RenderScene;

class BlobShadow : public Component {
 public:
  BlobShadow() = default;
  ~BlobShadow() override;

  /// Disc radius in world units (times the object's x and y scale).
  float Radius = 0.75F;
  /// Darkness at the centre, 0…1.
  float Opacity = 0.45F;
  /// Part of the radius, 0…1, over which the disc fades out (1: fades from the centre).
  float Softness = 0.6F;
  /// Shadow colour, RGB 0…1.
  glm::vec3 Color{0.0F};
  /// Lift along the object's forward, in world units, to stay above the ground.
  float SurfaceOffset = 0.02F;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderScene;
  RenderScene* _registeredIn = nullptr;
  int _renderSlot = -1;
};

}  // namespace engine
