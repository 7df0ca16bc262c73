#include "game/camera/GateFade.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/runner/InteractableBehaviour.h"
#include "game/runner/LeaderLogBehaviour.h"
#include "game/runner/StackController.h"

namespace CpiTemplate::Game::Scripts {

float GateFade::Distance(const Box& box, const glm::vec3& point) {
  const glm::vec3 local = glm::inverse(box.Rotation) * (point - box.Center);
  return glm::length(glm::max(glm::abs(local) - box.Half, glm::vec3(0.0F)));
}

bool GateFade::SegmentMeets(const Box& box, const glm::vec3& from, const glm::vec3& to, float margin) {
  const glm::quat inverse = glm::inverse(box.Rotation);
  const glm::vec3 o = inverse * (from - box.Center);
  const glm::vec3 d = inverse * (to - from);
  const glm::vec3 half = box.Half + glm::vec3(margin);
  float near = 0.0F;
  float far = 1.0F;
  for (int axis = 0; axis < 3; ++axis) {
    if (std::abs(d[axis]) < 1e-6F) {
      if (std::abs(o[axis]) > half[axis]) return false;
      continue;
    }
    float t0 = (-half[axis] - o[axis]) / d[axis];
    float t1 = (half[axis] - o[axis]) / d[axis];
    if (t0 > t1) std::swap(t0, t1);
    near = std::max(near, t0);
    far = std::min(far, t1);
    if (near > far) return false;
  }
  return true;
}

float GateFade::DistanceShare(float distance) {
  const float t = std::clamp((distance - InsideDistance) / (NearDistance - InsideDistance), 0.0F, 1.0F);
  return FadedShare + (1.0F - FadedShare) * t * t * (3.0F - 2.0F * t);
}

float GateFade::CoverShare(float cover) {
  const float t = std::clamp((cover - CoverStart) / (CoverFull - CoverStart), 0.0F, 1.0F);
  return 1.0F - (1.0F - FadedShare) * t * t * (3.0F - 2.0F * t);
}

float GateFade::ScreenCover(const engine::Camera& camera, const Box& box, int width, int height) {
  glm::vec2 lo(static_cast<float>(width), static_cast<float>(height));
  glm::vec2 hi(0.0F);
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 local((i & 1) != 0 ? box.Half.x : -box.Half.x, (i & 2) != 0 ? box.Half.y : -box.Half.y,
                          (i & 4) != 0 ? box.Half.z : -box.Half.z);
    const glm::vec3 s = camera.WorldToScreenPoint(box.Center + box.Rotation * local, width, height);
    if (s.z <= camera.NearClipPlane) return 1.0F;  // a corner at or behind the camera: the box reaches it
    lo = glm::min(lo, glm::vec2(s));
    hi = glm::max(hi, glm::vec2(s));
  }
  lo = glm::max(lo, glm::vec2(0.0F));
  hi = glm::min(hi, glm::vec2(static_cast<float>(width), static_cast<float>(height)));
  const glm::vec2 size = glm::max(hi - lo, glm::vec2(0.0F));
  return size.x * size.y / (static_cast<float>(width) * static_cast<float>(height));
}

GateFade::Box GateFade::BoxOf(const InteractableBehaviour& block) {
  Box box;
  if (block._interactableCube == nullptr) return box;
  const engine::Transform& cube = block._interactableCube->GetTransform();
  box.Center = cube.Position();
  box.Rotation = cube.Rotation();
  box.Half = cube.LossyScale() * 0.5F;
  return box;
}

void GateFade::OnLateUpdate() {
  if (!Active) return;
  const LeaderLogBehaviour* leader = StackController::Leader();
  StackController* stack = leader != nullptr ? leader->GetStackController() : nullptr;
  engine::Camera* camera = engine::Camera::Main();
  if (stack == nullptr || camera == nullptr) return;
  engine::World& world = engine::World::Current();
  if (stack != _stack.Get()) {
    _stack = stack;
    _entries.clear();
    for (InteractableBehaviour* block : world.GetScene().FindObjectsOfType<InteractableBehaviour>()) {
      if (block->IsDestroyPending() || block->_interactableCube == nullptr) continue;
      auto* renderer = block->_interactableCube->GetComponent<engine::MeshRenderer>();
      if (renderer == nullptr || renderer->SharedMaterial() == nullptr) continue;
      _entries.push_back({block, renderer->GetMaterial().GetColor().a, 1.0F});
    }
  }
  const glm::vec3 eye = camera->GetTransform().Position();
  const glm::vec3 rider = leader->GetTransform().Position() + glm::vec3(0.0F, RiderHeight, 0.0F);
  const float step = world.GetTime().DeltaTime() / FadeSeconds;
  const int width = world.GetApplication().ScreenWidth();
  const int height = world.GetApplication().ScreenHeight();
  for (Entry& entry : _entries) {
    InteractableBehaviour* block = entry.Block.Get();
    if (block == nullptr || block->_interactableCube == nullptr) continue;
    auto* renderer = block->_interactableCube->GetComponent<engine::MeshRenderer>();
    if (renderer == nullptr) continue;
    const Box box = BoxOf(*block);
    const float sightTarget = SegmentMeets(box, eye, rider, SightMargin) ? FadedShare : 1.0F;
    entry.Sight = sightTarget < entry.Sight ? std::max(sightTarget, entry.Sight - step)
                                            : std::min(sightTarget, entry.Sight + step);
    float share = std::min(entry.Sight, DistanceShare(Distance(box, eye)));
    if (width > 0 && height > 0) share = std::min(share, CoverShare(ScreenCover(*camera, box, width, height)));
    engine::Material& material = renderer->GetMaterial();
    glm::vec4 color = material.GetColor();
    color.a = entry.BaseAlpha * share;
    material.SetColor(color);
  }
}

}  // namespace CpiTemplate::Game::Scripts
