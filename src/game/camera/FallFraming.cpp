#include "game/camera/FallFraming.h"

#include <algorithm>
#include <limits>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/camera/CameraChainClearance.h"
#include "game/runner/CharacterBehaviour.h"
#include "game/runner/LeaderLogBehaviour.h"
#include "game/runner/StackController.h"

namespace CpiTemplate::Game::Scripts {
namespace {

// Points sampled along the line of sight, and how far past the rider the samples reach (a share of the line).
constexpr int kSamples = 12;
constexpr float kBeyondRider = 0.5F;
constexpr float kNoTrack = -std::numeric_limits<float>::infinity();

}  // namespace

float FallFraming::TrackHeightAlong(const glm::vec3& camera, const glm::vec3& aim) const {
  const engine::PhysicsWorld* physics = engine::PhysicsWorld::Find();
  if (physics == nullptr) return kNoTrack;
  const float top = std::max(camera.y, aim.y) + 100.0F;
  float highest = kNoTrack;
  for (int i = 0; i <= kSamples; ++i) {
    const float t = (1.0F + kBeyondRider) * static_cast<float>(i) / static_cast<float>(kSamples);
    glm::vec3 from = camera + (aim - camera) * t;
    from.y = top;
    const auto hit = physics->Raycast(from, glm::vec3(0.0F, -1.0F, 0.0F), 1000.0F,
                                      engine::LayerMask::FromLayer(engine::layer::Platform));
    if (hit) highest = std::max(highest, hit->point.y);
  }
  return highest;
}

bool FallFraming::FallingIntoGap(const glm::vec3& target) {
  const LeaderLogBehaviour* leader = StackController::Leader();
  const StackController* stack = leader != nullptr ? leader->GetStackController() : nullptr;
  const engine::PhysicsWorld* physics = engine::PhysicsWorld::Find();
  if (stack == nullptr || stack->FinishJumpEntered() || physics == nullptr) return false;
  // Over a hill the track runs on beneath the stack; into a gap there is none below it, or only track above it.
  const auto below = physics->Raycast(target + glm::vec3(0.0F, 500.0F, 0.0F), glm::vec3(0.0F, -1.0F, 0.0F), 2000.0F,
                                      engine::LayerMask::FromLayer(engine::layer::Platform));
  if (below && below->point.y <= target.y) {
    _trackLeft = below->point.y;
    return false;
  }
  return target.y < _trackLeft;
}

void FallFraming::Release() {
  if (CameraChainClearance* clearance = _standDown.Get()) clearance->SetEnabled(true);
  _standDown.Reset();
  _rider.Reset();
  _framing = false;
}

void FallFraming::PostPipeline(engine::VirtualCamera& camera, engine::CameraState& state, float, bool) {
  engine::Transform* follow = camera.Follow();
  CharacterBehaviour* rider = follow != nullptr ? follow->GetGameObject().GetComponentInParent<CharacterBehaviour>() : nullptr;
  const bool lost = rider != nullptr && rider->RagdollEnabled && rider->GameEnded();
  // Before the ground check ends the run, a stack that left its track falls below it into a gap.
  const bool falling = !lost && follow != nullptr && FallingIntoGap(follow->Position());
  if (!lost && !falling) {
    // The follow ended after a loss (the panel opened): hold the last framing.
    if (follow == nullptr && _framing && _rider.Get() != nullptr) {
      state.Position = _heldPosition;
      state.Rotation = _heldRotation;
      return;
    }
    if (_framing) Release();
    return;
  }
  if (!_framing || _rider.Get() != rider) {
    Release();
    _rider = rider;
    _framing = true;
    _trackHeight = falling ? _trackLeft : kNoTrack;
    // A stack falling into a gap keeps the clearance (its lift is bounded): it turns to keep the falling rider in view.
    if (auto* clearance = GetGameObject().GetComponent<CameraChainClearance>();
        lost && clearance != nullptr && clearance->Enabled()) {
      clearance->SetEnabled(false);
      _standDown = clearance;
    }
  }
  // The highest track seen so far: the one the rider fell from stays the floor while it falls away into a gap.
  // Sampled only while a fall is framed (a lost or falling stack has a follow): the line of sight costs a dozen rays.
  const glm::vec3 aim = follow->Position() + glm::vec3(0.0F, AimHeight, 0.0F);
  _trackHeight = std::max(_trackHeight, TrackHeightAlong(state.Position, aim));
  const float floor = _trackHeight + MinHeightAboveTrack;
  if (state.Position.y < floor) {
    const glm::vec3 before = glm::inverse(state.Rotation) * (aim - state.Position);
    state.Position.y = floor;
    const glm::vec3 after = aim - state.Position;
    if (glm::dot(before, before) > 1e-6F && glm::dot(after, after) > 1e-6F) {
      // Turn so the rider keeps the place on screen the body's framing gave it.
      state.Rotation = glm::normalize(engine::math::LookRotation(after) * glm::inverse(engine::math::LookRotation(before)));
    }
  }
  _heldPosition = state.Position;
  _heldRotation = state.Rotation;
}

}  // namespace CpiTemplate::Game::Scripts
