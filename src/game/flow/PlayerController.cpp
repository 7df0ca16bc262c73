/*
 * Drives one run of a level, from waiting for the first touch to reporting how it ended.
 * Initialize prepares the stack and the character, subscribes to finish, stack, input and upgrade
 * events, and StartGame then sets both moving. A completed finish sequence becomes Success with
 * its multiplier, and an emptied stack becomes Failed after the character has been switched to its
 * ragdoll. The event sources are static, so Dispose and OnDestroy both unsubscribe.
 */
#include "game/flow/PlayerController.h"

#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenSystem.h"
#include "game/camera/CameraController.h"
#include "game/economy/UpgradeController.h"
#include "game/economy/UpgradePanel.h"
#include "game/finish/FinishController.h"
#include "game/flow/models/PlayerData.h"
#include "game/runner/CharacterBehaviour.h"
#include "game/runner/InputController.h"
#include "game/runner/LeaderLogBehaviour.h"
#include "game/runner/StackController.h"
#include "game/tutorial/TutorialController.h"

namespace CpiTemplate::Game::Scripts {

using ::Game::Scripts::Models::PlayerData;

void PlayerController::Initialize() {
  // The stack comes before the character because InitializeCharacter goes ahead only if
  // StackController::Leader() is set.
  if (_stack != nullptr) _stack->Initialize(_character);
  InitializeCharacter();
  RegisterEvents();
  if (!PlayerData::Instance().FirstLevelCompleted()) PlayTutorial();
  if (_character != nullptr) _character->ToggleWaveIdle(true);
}

void PlayerController::InitializeCharacter() {
  if (_character == nullptr) {
    engine::Log::Error("Character is null");
  } else if (StackController::Leader() == nullptr) {
    engine::Log::Error("Leader log is null");
  } else {
    _character->Initialize();
  }
}

void PlayerController::RegisterEvents() {
  FinishController::FinishSequenceCompleted.Subscribe(this, &PlayerController::OnFinishSequenceCompleted);
  FinishController::FinishSequenceStarted.Subscribe(this, &PlayerController::OnFinishSequenceStarted);
  StackController::OnLogsEmptied.Subscribe(this, &PlayerController::OnLogsEmptied);
  // Until the first level is completed, touches are not listened to here; the run then starts from
  // the tutorial's callback instead, so one tap does not start it twice.
  if (PlayerData::Instance().FirstLevelCompleted()) {
    InputController::PointerDown.Subscribe(this, &PlayerController::OnPointerDown);
    _pointerSubscribed = true;
  }
  UpgradeController::IncomeUpgraded.Subscribe(this, &PlayerController::OnIncomeUpgrade);
  _registered = true;
}

void PlayerController::UnregisterEvents() {
  // Dispose and OnDestroy can both run for one level; the second call stops here.
  if (!_registered) return;
  FinishController::FinishSequenceCompleted.Unsubscribe(this, &PlayerController::OnFinishSequenceCompleted);
  FinishController::FinishSequenceStarted.Unsubscribe(this, &PlayerController::OnFinishSequenceStarted);
  StackController::OnLogsEmptied.Unsubscribe(this, &PlayerController::OnLogsEmptied);
  UpgradeController::IncomeUpgraded.Unsubscribe(this, &PlayerController::OnIncomeUpgrade);
  // A level torn down before its first touch still holds the pointer handler.
  if (_pointerSubscribed) {
    InputController::PointerDown.Unsubscribe(this, &PlayerController::OnPointerDown);
    _pointerSubscribed = false;
  }
  _registered = false;
}

void PlayerController::PlayTutorial() {
  // The callback may fire after this level has been destroyed, so it holds a weak reference and
  // does nothing once the controller is gone.
  engine::Weak<PlayerController> self(this);
  if (auto* tutorials = TutorialController::Instance()) {
    tutorials->Play(TutorialType::Tap,
                    [self] {
                      if (PlayerController* p = self.Get()) p->StartGame();
                    },
                    "", 1.0F);
  }
}

void PlayerController::OnPointerDown(glm::vec2 /*position*/) {
  UpgradePanel::Toggle(false);
  StartGame();
  // Only the first touch starts the run. Clearing the flag as well keeps UnregisterEvents from
  // removing the handler a second time.
  InputController::PointerDown.Unsubscribe(this, &PlayerController::OnPointerDown);
  _pointerSubscribed = false;
}

void PlayerController::StartGame() {
  // Listeners of GameStarted run before the stack moves and while the character is still in its
  // waiting pose.
  GameStarted.Raise();
  if (_stack != nullptr) _stack->ToggleMovement(true);
  if (_character != nullptr) {
    _character->ToggleWaveIdle(false);
    _character->ChangeAnimation(AnimationType::Run);
    _character->standInBalance = true;
  }
}

void PlayerController::OnFinishSequenceStarted() {
  if (_stack != nullptr) _stack->ToggleMovement(false);
}

void PlayerController::OnFinishSequenceCompleted(int multiplier) { Success.Raise(multiplier); }

void PlayerController::OnLogsEmptied() {
  if (StackController::Leader() != nullptr) StackController::Leader()->ToggleShadow(false);
  // This runs two seconds later, after the target set further down: the camera follows the falling
  // body first and is then released. The lambda captures nothing, so it does not depend on this
  // controller.
  engine::Tweens::DelayedCall(2.0F, [] { CameraController::SetTarget(nullptr, nullptr); });
  if (_stack != nullptr) _stack->ToggleMovement(false);
  if (_character != nullptr) {
    _character->ToggleText(false);
    _character->Detach(nullptr);
    _character->ToggleRagdoll(true);
    _character->SetGameEnd();
    // The rider is its ragdoll from here on: the camera follows the falling body, not the spot it let go.
    CameraController::SetTarget(&_character->BodyTransform(), nullptr);
  }
  // Raised last, so listeners that end the level find the stack stopped and the ragdoll already
  // active.
  Failed.Raise();
}

void PlayerController::OnIncomeUpgrade() { PlayMoneyParticle(); }

void PlayerController::PlayMoneyParticle() {
  if (_moneyParticle != nullptr) _moneyParticle->Play();
}

void PlayerController::Dispose() {
  // Unsubscribing before the stack is disposed means an OnLogsEmptied raised during its teardown
  // cannot report a failed run.
  UnregisterEvents();
  if (_stack != nullptr) _stack->Dispose();
}

}  // namespace CpiTemplate::Game::Scripts
