/*
 * Runs a level's life from setup to end signal. The base class announces Started, sets the sky and
 * later raises Completed; the derived class finds the player and finish in its children,
 * initialises them and turns the player's Success or Failed into Complete. These events are static
 * and outlive a level, so each subscription made here has to be undone before the level goes away.
 */
#include "game/flow/LevelBehaviour.h"

#include "engine/render/RenderSettings.h"
#include "engine/tween/TweenSystem.h"
#include "game/camera/CameraController.h"
#include "game/economy/UpgradePanel.h"
#include "game/finish/FinishController.h"
#include "game/flow/ConfettiBehaviour.h"
#include "game/flow/PlayerController.h"
#include "game/flow/models/PlayerData.h"
#include "game/tools/ColorOperations.h"
#include "runtime/CoroutineController.h"

namespace CpiTemplate::Game::Scripts {

void LevelBehaviour::Initialize(std::function<void()> onInitialized) {
  Started.Raise();
  if (_skybox) engine::RenderSettings::Current().SetSkybox(_skybox);
  if (onInitialized) onInitialized();
}

// The lambda copies both values and does not capture this, so Completed can still be raised if the
// level object is gone when the delay ends.
void LevelBehaviour::Complete(bool isSuccess, int multiplier, float delayTime) {
  if (isSuccess) ConfettiBehaviour::Launch();
  ZelkorCoroutine::CoroutineController::DoAfterGivenTime(
      delayTime, [isSuccess, multiplier] { Completed.Raise(isSuccess, multiplier); }, std::nullopt, false, true);
}

void QuendraLevelBehaviour::Initialize(std::function<void()> onInitialized) {
  if (::Game::Scripts::Tools::ColorOperations::AllColors().empty()) ::Game::Scripts::Tools::ColorOperations::SetColors();
  // A cut: the level is built under the fade, so its first visible frame already shows the rider.
  CameraController::ChangeCamera(CameraType::FollowCamera, true);
  Player = GetGameObject().GetComponentInChildren<PlayerController>(true);
  Finish = GetGameObject().GetComponentInChildren<FinishController>(true);
  // Started listeners and the callback run inside this call, when Player and Finish are already
  // looked up but not yet initialised.
  LevelBehaviour::Initialize(std::move(onInitialized));
  if (Player != nullptr) Player->Initialize();
  if (Finish != nullptr) Finish->Initialize(Player);
  PlayerController::Success.Subscribe(this, &QuendraLevelBehaviour::OnPlayerSuccess);
  PlayerController::Failed.Subscribe(this, &QuendraLevelBehaviour::OnPlayerFailed);
  _subscribed = true;
  // Level 1 starts without the upgrade panel; from level 2 on it is shown.
  if (::Game::Scripts::Models::PlayerData::Instance().PlayerLevel() >= 2) UpgradePanel::Toggle(true);
}

// Both Dispose and OnDestroy lead here; the flag turns the second call into a no-op.
void QuendraLevelBehaviour::Unsubscribe() {
  if (!_subscribed) return;
  PlayerController::Success.Unsubscribe(this, &QuendraLevelBehaviour::OnPlayerSuccess);
  PlayerController::Failed.Unsubscribe(this, &QuendraLevelBehaviour::OnPlayerFailed);
  _subscribed = false;
}

void QuendraLevelBehaviour::Dispose() {
  LevelBehaviour::Dispose();
  // The handlers go first, so an outcome raised while the player or finish is torn down cannot
  // complete this level again.
  Unsubscribe();
  if (Player != nullptr) Player->Dispose();
  if (Finish != nullptr) Finish->Dispose();
  engine::Tweens::KillAll(false);
}

}  // namespace CpiTemplate::Game::Scripts
