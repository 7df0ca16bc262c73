/*
 * Works out each frame how much of its own alpha every listed gate block keeps. The static helpers
 * are pure geometry: a block's cube becomes an oriented box, and the box is measured against the
 * camera's position, the line to the rider and the screen. OnLateUpdate turns these measures into
 * shares between FadedShare and 1 and writes the smallest to the block's material. The block list
 * and the recorded alphas belong to one stack and are rebuilt when the leader's stack changes.
 */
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

// In the box's own frame the box is axis-aligned, so clamping each axis's excess over the half
// extent at zero leaves the offset to the nearest surface point. With Half.x = 2, a point 5 along
// the box's x axis is 3 away.
float GateFade::Distance(const Box& box, const glm::vec3& point) {
  const glm::vec3 local = glm::inverse(box.Rotation) * (point - box.Center);
  return glm::length(glm::max(glm::abs(local) - box.Half, glm::vec3(0.0F)));
}

// Slab test in the box's frame: near and far bound the part of the segment, as t from 0 to 1, that
// lies between all face pairs tested so far. Starting at 0 and 1 keeps hits beyond either end from
// counting.
bool GateFade::SegmentMeets(const Box& box, const glm::vec3& from, const glm::vec3& to, float margin) {
  const glm::quat inverse = glm::inverse(box.Rotation);
  const glm::vec3 o = inverse * (from - box.Center);
  const glm::vec3 d = inverse * (to - from);
  const glm::vec3 half = box.Half + glm::vec3(margin);
  float near = 0.0F;
  float far = 1.0F;
  for (int axis = 0; axis < 3; ++axis) {
    // A segment parallel to this pair of faces would divide by almost zero; it misses if it starts
    // outside them, and otherwise the axis sets no limit.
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

// Smoothstep between the two distances: 1.5 gives 0.12, 4.75 gives t = 0.5 and a share of 0.56,
// and 8 or more gives 1.
float GateFade::DistanceShare(float distance) {
  const float t = std::clamp((distance - InsideDistance) / (NearDistance - InsideDistance), 0.0F, 1.0F);
  return FadedShare + (1.0F - FadedShare) * t * t * (3.0F - 2.0F * t);
}

float GateFade::CoverShare(float cover) {
  const float t = std::clamp((cover - CoverStart) / (CoverFull - CoverStart), 0.0F, 1.0F);
  return 1.0F - (1.0F - FadedShare) * t * t * (3.0F - 2.0F * t);
}

GateFade::ScreenView GateFade::ViewOf(const engine::Camera& camera, int width, int height) {
  ScreenView view;
  view.Size = glm::vec2(static_cast<float>(width), static_cast<float>(height));
  view.View = camera.ViewMatrix();
  view.Projection = camera.ProjectionMatrix(height > 0 ? view.Size.x / view.Size.y : 1.0F);
  view.NearClip = camera.NearClipPlane;
  return view;
}

float GateFade::ScreenCover(const ScreenView& view, const Box& box) {
  if (view.Size.x <= 0.0F || view.Size.y <= 0.0F) return 0.0F;
  // The box's centre and half axes in view space; each corner is their sum.
  const glm::vec3 center(view.View * glm::vec4(box.Center, 1.0F));
  const glm::mat3 axes = glm::mat3(view.View) * glm::mat3_cast(box.Rotation);
  const glm::vec3 x = axes[0] * box.Half.x;
  const glm::vec3 y = axes[1] * box.Half.y;
  const glm::vec3 z = axes[2] * box.Half.z;
  // The bounds start inverted so that the first corner sets them.
  glm::vec2 lo = view.Size;
  glm::vec2 hi(0.0F);
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 corner = center + ((i & 1) != 0 ? x : -x) + ((i & 2) != 0 ? y : -y) + ((i & 4) != 0 ? z : -z);
    // This must come before the division by clip.w, which gives a usable screen position only for
    // points in front of the camera.
    if (-corner.z <= view.NearClip) return 1.0F;  // a corner at or behind the camera: the box reaches it
    const glm::vec4 clip = view.Projection * glm::vec4(corner, 1.0F);
    const glm::vec2 screen = (glm::vec2(clip) / clip.w * 0.5F + 0.5F) * view.Size;
    lo = glm::min(lo, screen);
    hi = glm::max(hi, screen);
  }
  lo = glm::max(lo, glm::vec2(0.0F));
  hi = glm::min(hi, view.Size);
  const glm::vec2 size = glm::max(hi - lo, glm::vec2(0.0F));
  return size.x * size.y / (view.Size.x * view.Size.y);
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
      _entries.push_back({block, renderer, renderer->GetMaterial().GetColor().a, 1.0F});
    }
  }
  const glm::vec3 eye = camera->GetTransform().Position();
  const glm::vec3 rider = leader->GetTransform().Position() + glm::vec3(0.0F, RiderHeight, 0.0F);
  // Change in share allowed this frame. A full sight fade covers 0.88, so it takes 0.88 * 0.15 =
  // 0.132 seconds.
  const float step = world.GetTime().DeltaTime() / FadeSeconds;
  const ScreenView view = ViewOf(*camera, world.GetApplication().ScreenWidth(), world.GetApplication().ScreenHeight());
  for (Entry& entry : _entries) {
    InteractableBehaviour* block = entry.Block.Get();
    engine::MeshRenderer* renderer = entry.Renderer.Get();
    if (block == nullptr || block->_interactableCube == nullptr || renderer == nullptr) continue;
    const Box box = BoxOf(*block);
    const float sightTarget = SegmentMeets(box, eye, rider, SightMargin) ? FadedShare : 1.0F;
    entry.Sight = sightTarget < entry.Sight ? std::max(sightTarget, entry.Sight - step)
                                            : std::min(sightTarget, entry.Sight + step);
    // Taking the minimum instead of a product keeps a block with several reasons to fade from
    // dropping below FadedShare. Only the sight part is eased over time; the other two follow the
    // camera directly.
    float share = std::min(entry.Sight, DistanceShare(Distance(box, eye)));
    share = std::min(share, CoverShare(ScreenCover(view, box)));
    engine::Material& material = renderer->GetMaterial();
    glm::vec4 color = material.GetColor();
    // Scales the alpha recorded when the list was built, since scaling the current one would
    // compound the fade frame after frame.
    color.a = entry.BaseAlpha * share;
    material.SetColor(color);
  }
}

}  // namespace CpiTemplate::Game::Scripts
