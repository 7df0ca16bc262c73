/*
 * Links the game-over panel to the leaderboard table. Attach builds the board and hands the panel
 * a link object; from then on the panel talks to that link, which passes each call to the table.
 * The table is held weakly, so calls after it is gone do nothing, apart from the completion
 * callback, which still runs.
 */
#include "game/screens/leaderboard/GameOverLeaderboard.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/gameover/GameOverPanel.h"
#include "game/screens/leaderboard/LeaderboardFactory.h"
#include "game/screens/leaderboard/LeaderboardTableElement.h"

namespace CpiTemplate::ZelkorFakeLeaderboard::UI {
namespace {

// Reference units the board sits above the slot's centre.
constexpr float kRaise = 60.0F;

}  // namespace

GameOverLeaderboard* GameOverLeaderboard::Attach(Game::Scripts::UI::GameOverPanel& panel) {
  engine::RectTransform* slot = panel._leaderboardSlot.Get();
  // Without a slot nothing is built and the panel's leaderboard settings stay untouched.
  if (slot == nullptr) return nullptr;
  // A little above the slot's centre, clear of the earned amount below it.
  const LeaderboardFactory::Objects board = LeaderboardFactory::Create(slot->GetGameObject(), {0.0F, kRaise});
  // The link sits on the board's own root, so it lives and dies with the board.
  auto& link = board.Root->AddComponent<GameOverLeaderboard>();
  link._table = board.Table;
  panel._leaderboardTable = &link;
  panel._isLeaderboardActive = true;
  return &link;
}

void GameOverLeaderboard::Initialize() {
  if (LeaderboardTableElement* table = _table.Get()) table->Initialize();
}

void GameOverLeaderboard::UpdateLeaderboard() {
  if (LeaderboardTableElement* table = _table.Get()) table->UpdateLeaderboard();
}

void GameOverLeaderboard::PlayUpdateAnimation(std::function<void()> onComplete) {
  LeaderboardTableElement* table = _table.Get();
  if (table == nullptr) {
    // With no table there is nothing to animate, but the caller may be waiting for the end, so it
    // is reported at once.
    if (onComplete) onComplete();
    return;
  }
  table->PlayUpdateAnimation(std::move(onComplete));
}

void GameOverLeaderboard::ResetCompetitorFrame() {
  if (LeaderboardTableElement* table = _table.Get()) table->Reset();
}

}  // namespace CpiTemplate::ZelkorFakeLeaderboard::UI
