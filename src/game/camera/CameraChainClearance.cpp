#include "game/camera/CameraChainClearance.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/VirtualCamera.h"
#include "engine/math/MathUtil.h"
#include "game/level/Prefabs.h"
#include "game/runner/LeaderLogBehaviour.h"
#include "game/runner/StackController.h"

namespace CpiTemplate::Game::Scripts {

float CameraChainClearance::RequiredHeight(const glm::vec3& camera, const glm::vec3& rider,
                                           const std::vector<glm::vec3>& logs) const {
  float required = camera.y;
  const glm::vec2 c(camera.x, camera.z);
  const glm::vec2 toRider = glm::vec2(rider.x, rider.z) - c;
  const float sightLength2 = glm::dot(toRider, toRider);
  const float logTop = Prefabs::LogSize::Radius + SightMargin;
  const float halfWidth = Prefabs::LogSize::Length * 0.5F;
  for (const glm::vec3& log : logs) {
    const glm::vec2 offset = glm::vec2(log.x, log.z) - c;
    // Far enough from the camera: the log's distance may not fall below MinDistance.
    const float horizontal2 = glm::dot(offset, offset);
    const float min2 = MinDistance * MinDistance;
    if (horizontal2 < min2) required = std::max(required, log.y + std::sqrt(min2 - horizontal2));
    // Below the line of sight: where the log stands between camera and rider, the line must pass over its top.
    if (sightLength2 < 1e-6F) continue;
    const float t = glm::dot(offset, toRider) / sightLength2;
    if (t <= 0.0F || t >= 0.97F) continue;
    const glm::vec2 across = offset - toRider * t;
    if (glm::dot(across, across) > halfWidth * halfWidth * 1.5F) continue;
    // Height of the sight line above the log: camera.y (1 - t) + rider.y t >= log top.
    required = std::max(required, (log.y + logTop - t * rider.y) / (1.0F - t));
  }
  return required;
}

void CameraChainClearance::PostPipeline(engine::VirtualCamera& camera, engine::CameraState& state, float, bool) {
  const LeaderLogBehaviour* leader = StackController::Leader();
  engine::Transform* follow = camera.Follow();
  if (leader == nullptr || follow == nullptr || leader->GetStackController() == nullptr) return;
  _logPositions.clear();
  for (const LogBehaviour* log : leader->GetStackController()->Logs) {
    if (log->IsFull) _logPositions.push_back(log->GetTransform().Position());
  }
  const glm::vec3 rider = follow->Position() + glm::vec3(0.0F, RiderAimHeight, 0.0F);
  const float height = std::min(RequiredHeight(state.Position, rider, _logPositions), rider.y + MaxHeightAboveRider);
  if (height > state.Position.y + 1e-3F) {
    // Turn so the rider stays where the body's framing put it on screen.
    const glm::vec3 before = glm::inverse(state.Rotation) * (rider - state.Position);
    state.Position.y = height;
    const glm::vec3 after = rider - state.Position;
    if (glm::dot(before, before) > 1e-6F && glm::dot(after, after) > 1e-6F) {
      state.Rotation =
          glm::normalize(engine::math::LookRotation(after) * glm::inverse(engine::math::LookRotation(before)));
    }
  }
  KeepInFrame(state, rider);
}

void CameraChainClearance::KeepInFrame(engine::CameraState& state, const glm::vec3& rider) const {
  // A damped body lags behind a sudden drop or climb: turn just enough to keep the rider inside the middle
  // part of the view (FrameLimit of the half-height up and down, of the half-width of a portrait screen across).
  const glm::vec3 local = glm::inverse(state.Rotation) * (rider - state.Position);
  if (local.z <= 0.1F) {
    state.Rotation = engine::math::LookRotation(rider - state.Position);
    return;
  }
  const float tanHalf = std::tan(glm::radians(state.Lens.FieldOfView) * 0.5F);
  const float limitY = tanHalf * FrameLimit;
  const float limitX = tanHalf * PortraitAspect * FrameLimit;
  const float y = local.y / local.z;
  const float x = local.x / local.z;
  const float pitch = std::atan(y) - std::atan(std::clamp(y, -limitY, limitY));
  const float yaw = std::atan(x) - std::atan(std::clamp(x, -limitX, limitX));
  if (pitch == 0.0F && yaw == 0.0F) return;
  // Engine cameras look along +z: a positive turn about local x looks down, about local y looks right.
  state.Rotation = glm::normalize(state.Rotation * glm::angleAxis(yaw, glm::vec3(0.0F, 1.0F, 0.0F)) *
                                  glm::angleAxis(-pitch, glm::vec3(1.0F, 0.0F, 0.0F)));
}

}  // namespace CpiTemplate::Game::Scripts
