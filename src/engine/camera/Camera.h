#pragma once
// A rendering camera: perspective lens and the matrices the renderer draws
// with. The camera looks along its transform's +z with +y up. The camera of
// the object tagged "MainCamera" is the main camera.

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Camera : public Component {
 public:
  /// The first enabled camera on an active object tagged "MainCamera", or nullptr.
  static Camera* Main();

  /// Vertical field of view in degrees.
  float FieldOfView = 60.0F;
  /// Near clip distance in world units.
  float NearClipPlane = 0.3F;
  /// Far clip distance in world units.
  float FarClipPlane = 1000.0F;
  /// Background colour (RGBA 0…1) when no sky is drawn.
  glm::vec4 BackgroundColor{0.19F, 0.3F, 0.47F, 1.0F};
  /// Lower sorting depth draws first.
  float Depth = 0.0F;

  /// World to view matrix (OpenGL convention: the view looks down -z).
  glm::mat4 ViewMatrix() const;
  /// Perspective projection for the given aspect (width / height).
  glm::mat4 ProjectionMatrix(float aspect) const;
  /// Screen pixel (origin bottom-left) of a world point; z is the distance along the view in world units.
  glm::vec3 WorldToScreenPoint(const glm::vec3& world, int screenWidth, int screenHeight) const;
  /// World point at a screen pixel (origin bottom-left) and a distance z along the view.
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen, int screenWidth, int screenHeight) const;
};

}  // namespace engine
