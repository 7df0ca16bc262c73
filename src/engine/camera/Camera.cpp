/*
 * Finds the main camera and converts between world and screen space. WorldToScreenPoint runs a
 * point through the view and projection matrices, while ScreenToWorldPoint undoes the lens by
 * trigonometry and the pose through the transform, without inverting a matrix. Both use the
 * distance along the view as screen z, so the result of one can be fed to the other.
 */
#include "engine/camera/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace engine {

Camera* Camera::Main() {
  World* world = World::TryCurrent();
  if (world == nullptr) return nullptr;
  for (Camera* cam : world->GetScene().FindObjectsOfType<Camera>()) {
    if (cam->Enabled() && cam->GetGameObject().CompareTag("MainCamera")) return cam;
  }
  return nullptr;
}

glm::mat4 Camera::ViewMatrix() const {
  // Engine cameras look along +z; OpenGL views look along -z: mirror z after the inverse pose.
  const glm::mat4 flip = glm::scale(glm::mat4(1.0F), glm::vec3(1.0F, 1.0F, -1.0F));
  const Transform& t = GetTransform();
  // Built from position and rotation alone, so a scaled transform doesn't stretch the view.
  const glm::mat4 pose = glm::translate(glm::mat4(1.0F), t.Position()) * glm::mat4_cast(t.Rotation());
  return flip * glm::inverse(pose);
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
  return glm::perspective(glm::radians(FieldOfView), aspect > 0.0F ? aspect : 1.0F, NearClipPlane, FarClipPlane);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world, int screenWidth, int screenHeight) const {
  const float w = static_cast<float>(screenWidth);
  const float h = static_cast<float>(screenHeight);
  const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0F);
  const glm::vec4 clip = ProjectionMatrix(w / h) * view;
  // w equals the distance along the view here, so 0 means a point in the camera's own plane, which
  // has no finite projection.
  if (clip.w == 0.0F) return {0.0F, 0.0F, -view.z};
  const glm::vec3 ndc = glm::vec3(clip) / clip.w;
  return {(ndc.x * 0.5F + 0.5F) * w, (ndc.y * 0.5F + 0.5F) * h, -view.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen, int screenWidth, int screenHeight) const {
  const float w = static_cast<float>(screenWidth);
  const float h = static_cast<float>(screenHeight);
  const float ndcX = screen.x / w * 2.0F - 1.0F;
  const float ndcY = screen.y / h * 2.0F - 1.0F;
  const float tanHalf = std::tan(glm::radians(FieldOfView) * 0.5F);
  // At a 90° field of view tanHalf is 1: on an 800×400 screen the top right corner at distance 10
  // gives (20, 10, 10).
  const glm::vec3 local(ndcX * tanHalf * (w / h) * screen.z, ndcY * tanHalf * screen.z, screen.z);
  return GetTransform().Position() + GetTransform().Rotation() * local;
}

}  // namespace engine
