/*
 * Watches the leading log on each physics step and freezes the game for the hold hint once its
 * flight turns downward over falling track. FixedUpdate moves one way through the stages kept in
 * its flags: first flight and landing, waiting for a suitable dive, done. OverDownhill supplies
 * the dive test from the log's velocity and two rays cast by TrackHeight. The completion given to
 * the tutorial controller restores the time scale.
 */
#include "game/tutorial/HoldHintBehaviour.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/flow/models/PlayerData.h"
#include "game/runner/AirMovementBehaviour.h"
#include "game/runner/LeaderLogBehaviour.h"
#include "game/runner/StackController.h"
#include "game/tutorial/TutorialController.h"

namespace CpiTemplate::Game::Scripts {
namespace {

// The hint waits until the stack flies this high above the track, so there is time to dive.
constexpr float kMinHeight = 8.0F;
// How far ahead along the flight the track is looked at, in seconds.
constexpr float kLookAhead = 0.4F;

std::optional<float> TrackHeight(engine::PhysicsWorld& physics, const glm::vec3& at) {
  const auto hit = physics.Raycast(at + glm::vec3(0.0F, 10.0F, 0.0F), glm::vec3(0.0F, -1.0F, 0.0F), 300.0F,
                                   engine::LayerMask::FromLayer(engine::layer::Platform));
  if (!hit) return std::nullopt;
  return hit->point.y;
}

}  // namespace

bool HoldHintBehaviour::OverDownhill() {
  LeaderLogBehaviour* leader = StackController::Leader();
  auto* physics = engine::World::Current().GetSystem<engine::PhysicsWorld>();
  const engine::Rigidbody* body = leader != nullptr ? leader->PhysicsBody() : nullptr;
  if (physics == nullptr || body == nullptr) return false;
  const glm::vec3 position = leader->GetTransform().Position();
  const glm::vec3 v = body->Velocity();
  if (v.y >= 0.0F) return false;  // still rising
  const auto below = TrackHeight(*physics, position);
  // Only the horizontal velocity counts: at 20 units per second the second ray falls 8 units
  // ahead, starting from the present height.
  const auto ahead = TrackHeight(*physics, position + glm::vec3(v.x, 0.0F, v.z) * kLookAhead);
  return below && ahead && position.y - *below > kMinHeight && *ahead < *below;
}

void HoldHintBehaviour::FixedUpdate() {
  if (_shown) return;
  LeaderLogBehaviour* leader = StackController::Leader();
  const StackController* stack = leader != nullptr ? leader->GetStackController() : nullptr;
  if (stack == nullptr || stack->Mover == nullptr || stack->FinishJumpEntered()) return;
  const bool inAir = stack->Mover == static_cast<const MovementBehaviour*>(stack->AirMovement());
  if (!_landed) {
    // Needs a step in the air followed by one out of it, so a stack that starts on the track does
    // not count as landed.
    _landed = _wasInAir && !inAir;
    _wasInAir = inAir;
    return;
  }
  if (!inAir || !OverDownhill()) return;
  // Set before the checks below, so a refused attempt also uses up the level's one chance.
  _shown = true;
  auto* tutorials = TutorialController::Instance();
  if (::Game::Scripts::Models::PlayerData::Instance().FirstLevelCompleted() || tutorials == nullptr ||
      tutorials->ActiveTutorial() != nullptr) {
    return;
  }
  auto& time = engine::World::Current().GetTime();
  time.SetTimeScale(0.0F);
  tutorials->Play(TutorialType::Hold, [] { engine::World::Current().GetTime().SetTimeScale(1.0F); }, Text, 1.0F);
  // Without a hold hint in the scene nothing would end the freeze.
  if (tutorials->ActiveTutorial() == nullptr) time.SetTimeScale(1.0F);
}

}  // namespace CpiTemplate::Game::Scripts
