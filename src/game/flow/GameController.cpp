/*
 * Runs the game from start-up through one level after another. Once the GM client reports,
 * InitializeGame loads the first level through LoadUnderCover, which subscribes to the level's
 * start and end, closes the fade and then runs BuildLevelRoutine. That routine has
 * InGameController build the level and opens the fade again. OnGameEnded saves the result and
 * calls LoadUnderCover once more, this time with the teardown of the old level, which closes the
 * loop.
 */
#include "game/flow/GameController.h"

#include <memory>
#include <string>

#include "analytics/ZelAnalyticsController.h"
#include "engine/camera/CameraBrain.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/flow/CrossfadeBehaviour.h"
#include "game/flow/GameContentTypes.h"
#include "game/flow/InGameController.h"
#include "game/flow/models/PlayerData.h"
#include "game/flow/stats/PlayerStats.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmControllerBase.h"
#include "gm/ZelGmPlayerProgress.h"
#include "navigation/Nav.h"
#include "navigation/PanelManager.h"
#include "runtime/CoroutineController.h"

namespace CpiTemplate::Game::Scripts {

using ::Game::Scripts::Models::PlayerData;
using Velmora::Plugins::VelStats::PlayerStats;

void GameController::SetIsInitialized(bool value) {
  // Setting the same value again raises nothing, so listeners hear changes only.
  if (_isInitialized == value) return;
  _isInitialized = value;
  Initialized.Raise(value);
}

void GameController::DoAfterInitialized(std::function<void()> action) {
  GameController* game = Instance();
  if (game != nullptr && game->IsInitialized()) {
    if (action) action();
    return;
  }
  // The lambda needs its own token to unsubscribe, but Subscribe returns it only after the lambda
  // is made; the shared pointer lets it read the value assigned afterwards.
  auto token = std::make_shared<engine::EventToken>();
  *token = Initialized.Subscribe([token, action = std::move(action)](bool value) {
    if (!value) return;
    // An earlier listener of the same raise may have cleared the flag; the action then stays
    // subscribed and waits for the next raise.
    GameController* now = Instance();
    if (now == nullptr || !now->IsInitialized()) return;
    Initialized.Unsubscribe(*token);
    if (action) action();
  });
}

void GameController::OnAwake() {
  engine::World::Current().GetTime().SetTargetFrameRate(60);
  // The callback below ends in a level load that reads the player level, so the stats are
  // initialised first.
  PlayerStats::Initialize(&PlayerData::Stats());
  if (auto* panels = ZelkorNavigation::Nav::Panel()) panels->Open(GameContentTypes::LoadingPanel);
  engine::Weak<GameController> self(this);
  ZelkorGM::ZelGmControllerBase::DoAfterInitialized([self] {
    if (GameController* game = self.Get()) game->InitializeGame();
  });
}

void GameController::InitializeGame() {
  if (ZelkorGM::ZelGm::IsInitialized()) {
    engine::Log::Info("GM client ready: player id " + std::to_string(ZelkorGM::ZelGm::PlayerId()));
  } else {
    engine::Log::Info("GM client offline: the game starts with the stored remote settings");
  }
  SetIsInitialized(true);
  LoadMiniGame();
}

void GameController::LoadMiniGame() { LoadUnderCover({}); }

void GameController::LoadUnderCover(std::function<void()> beforeLoad) {
  // Each handler unsubscribes itself when it runs, so each load subscribes again; the flags keep a
  // handler that has not run yet from being added twice.
  if (!_startedSubscribed) InGameController::GameStarted.Subscribe(this, &GameController::OnGameStarted);
  if (!_endedSubscribed) InGameController::GameEnded.Subscribe(this, &GameController::OnGameEnded);
  _startedSubscribed = _endedSubscribed = true;
  engine::Weak<GameController> self(this);
  auto whenCovered = [self, beforeLoad = std::move(beforeLoad)]() mutable {
    if (GameController* game = self.Get()) {
      ZelkorCoroutine::CoroutineController::StartCoroutine(game->BuildLevelRoutine(std::move(beforeLoad)), false);
    }
  };
  if (CrossfadeBehaviour* fade = CrossfadeBehaviour::Instance()) {
    fade->BeginTransition(std::move(whenCovered));
  } else {
    whenCovered();
  }
}

engine::Routine GameController::BuildLevelRoutine(std::function<void()> beforeLoad) {
  if (beforeLoad) {
    beforeLoad();
    // The old level is destroyed at the end of this frame; the next one is built after it is gone.
    co_yield nullptr;
  }
  bool started = false;
  // The flag is read as soon as Initialize returns, so the level has to call back within that
  // call. If no level started, the routine ends without opening the fade.
  if (InGameController* inGame = InGameController::Instance()) inGame->Initialize([&started] { started = true; });
  if (!started) co_return;
  // The new level's cameras cut and settle while the screen is still covered.
  const float coveredUntil = engine::World::Current().GetTime().UnscaledTime() + _minimumCoveredSeconds;
  // Both conditions must hold. A level started at 10.0 real seconds stays covered until 10.25 at
  // least, and longer while the cameras blend; without a brain only the time counts.
  co_yield engine::WaitUntil{[coveredUntil] {
    const auto* brain = engine::World::Current().GetScene().FindObjectOfType<engine::CameraBrain>();
    return engine::World::Current().GetTime().UnscaledTime() >= coveredUntil &&
           (brain == nullptr || !brain->IsBlending());
  }};
  if (CrossfadeBehaviour* fade = CrossfadeBehaviour::Instance()) fade->EndTransition();
}

void GameController::OnGameStarted() {
  InGameController::GameStarted.Unsubscribe(this, &GameController::OnGameStarted);
  _startedSubscribed = false;
  if (auto* progress = ZelkorGM::ZelGm::PlayerProgress()) progress->StartProgress();
}

void GameController::OnGameEnded(bool success) {
  InGameController::GameEnded.Unsubscribe(this, &GameController::OnGameEnded);
  _endedSubscribed = false;
  auto& data = PlayerData::Instance();
  // This is set by the first level that ends, won or lost, since success is not tested.
  if (!data.FirstLevelCompleted()) {
    ZelkorAnalytics::ZelAnalyticsController::ReportFirstLevelCompleted();
    data.SetFirstLevelCompleted(true);
  }
  if (auto* progress = ZelkorGM::ZelGm::PlayerProgress()) progress->StopProgress(success ? 1 : 0);
  // After a loss the level number stays, so the next load picks the same list entry.
  if (success) data.SetPlayerLevel(data.PlayerLevel() + 1);
  // The level's result in one save, with a last-good copy of the store.
  PlayerStats::SaveLevelResult();
  // Counted with the saved result; the teardown follows under the cover.
  ++_levelsEnded;
  // The old level and the panel go once the fade covers them.
  LoadUnderCover([] {
    if (InGameController* inGame = InGameController::Instance()) inGame->Dispose();
    if (auto* panels = ZelkorNavigation::Nav::Panel()) panels->Close();
  });
}

void GameController::OnApplicationPause(bool paused) {
  if (paused) PlayerStats::SaveDirtyStats();
}

void GameController::OnApplicationQuit() { PlayerStats::SaveDirtyStats(); }

void GameController::Unsubscribe() {
  // A handler that has already run has removed itself, and its flag is false.
  if (_startedSubscribed) InGameController::GameStarted.Unsubscribe(this, &GameController::OnGameStarted);
  if (_endedSubscribed) InGameController::GameEnded.Unsubscribe(this, &GameController::OnGameEnded);
  _startedSubscribed = _endedSubscribed = false;
}

void GameController::OnDestroy() { Unsubscribe(); }

}  // namespace CpiTemplate::Game::Scripts
