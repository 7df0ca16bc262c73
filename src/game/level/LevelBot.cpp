#include "game/level/LevelBot.h"

#include <glm/glm.hpp>

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/flow/LevelBehaviour.h"
#include "game/flow/PlayerController.h"
#include "game/runner/AirMovementBehaviour.h"
#include "game/runner/InputController.h"
#include "game/runner/JumpPoint.h"
#include "game/runner/LeaderLogBehaviour.h"
#include "game/runner/StackController.h"
#include "game/tutorial/TutorialController.h"

namespace CpiTemplate::Game::Scripts {

BotResult LevelBot::Play(engine::World& world, QuendraLevelBehaviour& level, BotStyle style, float maxSeconds) {
  BotResult result;
  bool ended = false;
  auto success = PlayerController::Success.Subscribe([&](int multiplier) {
    result.Finished = true;
    result.Multiplier = multiplier;
    ended = true;
  });
  auto failed = PlayerController::Failed.Subscribe([&] {
    result.Failed = true;
    ended = true;
    const LeaderLogBehaviour* leader = StackController::Leader();
    const glm::vec3 p = leader != nullptr ? leader->GetTransform().Position() : glm::vec3(0.0F);
    result.Reason = "the run failed with the leading log at (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                    ", " + std::to_string(p.z) + ")";
  });
  auto jumped = JumpPoint::JumpPointEnter.Subscribe([&](LogBehaviour*, JumpPoint* point) {
    if (point->FinishJump()) {
      if (auto* stack = level.Player != nullptr ? level.Player->Stack() : nullptr) {
        if (stack->Mover != nullptr) result.FinishJumpSpeed = glm::length(stack->Mover->Velocity);
      }
    }
  });

  constexpr float kFrame = 1.0F / 60.0F;
  bool holding = false;
  auto press = [&](bool down) {
    if (down == holding) return;
    holding = down;
    if (down) {
      InputController::PointerDown.Raise(glm::vec2(200.0F, 400.0F));
    } else {
      InputController::PointerUp.Raise();
    }
  };

  // One frame for the stack's hand-over to its starting path, then the first touch.
  world.Step(kFrame);
  world.Step(kFrame);
  if (level.Player != nullptr) level.Player->StartGame();

  auto& time = world.GetTime();
  while (!ended && time.UnscaledTime() < maxSeconds) {
    // The first jump of a player's life freezes the game until a touch.
    if (time.TimeScale() == 0.0F) {
      press(true);
      world.Step(kFrame);
      press(false);
    }
    StackController* stack = level.Player != nullptr ? level.Player->Stack() : nullptr;
    LeaderLogBehaviour* leader = StackController::Leader();
    if (stack != nullptr && leader != nullptr && stack->Mover == stack->AirMovement() && !stack->FinishJumpEntered()) {
      const auto* body = leader->PhysicsBody();
      const float vy = body != nullptr ? body->Velocity().y : 0.0F;
      // Dive only onto track: over a gap the bot keeps gliding.
      bool trackBelow = false;
      if (auto* physics = world.GetSystem<engine::PhysicsWorld>(); physics != nullptr && body != nullptr) {
        // Where the stack would be a third of a second from now must have track close below it.
        const glm::vec3 ahead = leader->GetTransform().Position() + body->Velocity() * 0.35F;
        trackBelow = physics->Raycast(ahead + glm::vec3(0.0F, 10.0F, 0.0F), glm::vec3(0.0F, -1.0F, 0.0F), 40.0F,
                                      engine::LayerMask::FromLayer(engine::layer::Platform)).has_value();
      }
      press(style == BotStyle::Diver && vy < -5.0F && trackBelow);
    } else {
      press(false);
    }
    world.Step(kFrame);
  }
  press(false);
  result.Seconds = time.UnscaledTime();
  if (level.Player != nullptr && level.Player->Stack() != nullptr) {
    result.LogsAtEnd = static_cast<int>(level.Player->Stack()->ActiveLogs().size());
  }
  if (!ended) {
    const LeaderLogBehaviour* leader = StackController::Leader();
    const glm::vec3 p = leader != nullptr ? leader->GetTransform().Position() : glm::vec3(0.0F);
    result.Reason = "the level did not end in time; the leading log rests at (" + std::to_string(p.x) + ", " +
                    std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
  }
  PlayerController::Success.Unsubscribe(success);
  PlayerController::Failed.Unsubscribe(failed);
  JumpPoint::JumpPointEnter.Unsubscribe(jumped);
  return result;
}

}  // namespace CpiTemplate::Game::Scripts
