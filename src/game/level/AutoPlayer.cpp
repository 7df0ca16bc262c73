#include "game/level/AutoPlayer.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "game/level/LevelBot.h"
#include "game/runner/InputController.h"
#include "game/runner/MovementBehaviour.h"
#include "game/runner/LeaderLogBehaviour.h"
#include "game/runner/StackController.h"
#include "game/tutorial/TutorialController.h"

namespace CpiTemplate::Game::Scripts {

void AutoPlayer::Press(bool down) {
  if (down == _holding) return;
  _holding = down;
  // With an input system (the game's executable) it presses like a player, so a recording hears it.
  if (auto* input = engine::World::Current().GetSystem<engine::Input>()) {
    const auto& app = engine::World::Current().GetApplication();
    const glm::vec2 size(static_cast<float>(app.ScreenWidth()), static_cast<float>(app.ScreenHeight()));
    input->InjectMouseButton(0, down, glm::vec2(0.5F, 0.3F) * size);
    return;
  }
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
  // In the air it plays like the diving bot the level checks use.
  const bool dive = LevelBot::DiverHolds(engine::World::Current(), *stack);
  Press(dive);
}

}  // namespace CpiTemplate::Game::Scripts
