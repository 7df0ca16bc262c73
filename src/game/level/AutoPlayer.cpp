#include "game/level/AutoPlayer.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/runner/AirMovementBehaviour.h"
#include "game/runner/InputController.h"
#include "game/runner/LeaderLogBehaviour.h"
#include "game/runner/StackController.h"
#include "game/tutorial/TutorialController.h"

namespace CpiTemplate::Game::Scripts {

void AutoPlayer::Press(bool down) {
  if (down == _holding) return;
  _holding = down;
  if (down) {
    InputController::PointerDown.Raise(glm::vec2(225.0F, 300.0F));
  } else {
    InputController::PointerUp.Raise();
  }
}

void AutoPlayer::Update() {
  // A hint waits for a touch (the first level's tap, the frozen dive hint): tap once.
  auto* tutorials = TutorialController::Instance();
  if (tutorials != nullptr && tutorials->ActiveTutorial() != nullptr) {
    if (++_tapFrames == 30) Press(true);
    if (_tapFrames >= 32) {
      Press(false);
      _tapFrames = 0;
    }
    return;
  }
  LeaderLogBehaviour* leader = StackController::Leader();
  StackController* stack = leader != nullptr ? leader->GetStackController() : nullptr;
  if (stack == nullptr || stack->Mover == nullptr) return;
  if (!stack->Mover->Active) {
    // Waiting for the first touch of the level.
    if (++_tapFrames == 45) Press(true);
    if (_tapFrames >= 47) {
      Press(false);
      _tapFrames = 0;
    }
    return;
  }
  bool dive = false;
  if (stack->Mover == stack->AirMovement() && !stack->FinishJumpEntered()) {
    const auto* body = leader->PhysicsBody();
    auto* physics = engine::World::Current().GetSystem<engine::PhysicsWorld>();
    if (body != nullptr && physics != nullptr && body->Velocity().y < -5.0F) {
      dive = physics->Raycast(leader->GetTransform().Position(), glm::vec3(0, -1, 0), 45.0F,
                              engine::LayerMask::FromLayer(engine::layer::Platform)).has_value();
    }
  }
  Press(dive);
}

}  // namespace CpiTemplate::Game::Scripts
