#pragma once
// A headless world with a fresh save and the leaderboard built by
// LeaderboardFactory under a canvas.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "PlayerSave.h"
#include "TestWorld.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/flow/models/PlayerData.h"
#include "game/screens/leaderboard/LeaderboardCompetitorElement.h"
#include "game/screens/leaderboard/LeaderboardCompetitorsFrame.h"
#include "game/screens/leaderboard/LeaderboardFactory.h"
#include "game/screens/leaderboard/LeaderboardTableElement.h"

namespace quendra::test {

class LeaderboardFixture : public testing::Test {
 protected:
  using PlayerData = ::Game::Scripts::Models::PlayerData;
  using LeagueData = CpiTemplate::ZelkorFakeLeaderboard::Scripts::LeagueData;
  using Factory = CpiTemplate::ZelkorFakeLeaderboard::UI::LeaderboardFactory;
  using Table = CpiTemplate::ZelkorFakeLeaderboard::UI::LeaderboardTableElement;
  using Frame = CpiTemplate::ZelkorFakeLeaderboard::UI::LeaderboardCompetitorsFrame;
  using Row = CpiTemplate::ZelkorFakeLeaderboard::UI::LeaderboardCompetitorElement;

  LeaderboardFixture() {
    canvas = &w.Scene().CreateGameObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::RectTransform::Require(*canvas).SetSizeDelta({1125.0F, 2436.0F});
  }

  ~LeaderboardFixture() override { w.Scene().Clear(); }

  /// Builds the board with the given leagues (the game's by default).
  void Build(std::vector<LeagueData> leagues = Factory::DefaultLeagues()) {
    board = Factory::Create(*canvas, {0.0F, 50.0F}, std::move(leagues));
    board.Table->Initialize();
  }
  /// Stores a league and a rank.
  void Place(int league, int position) {
    data.SetLeaderboardLeagueIndex(league);
    data.SetLeaderboardPosition(position);
  }
  /// One game over: update, play the scroll and step until it has called back.
  void GameOver() {
    board.Table->UpdateLeaderboard();
    bool done = false;
    board.Table->PlayUpdateAnimation([&done] { done = true; });
    ASSERT_TRUE(w.StepUntil([&done] { return done; }, 1000));
  }

  static float Y(const Row* row) { return engine::RectTransform::Require(row->GetGameObject()).AnchoredPosition().y; }
  static std::string RankText(const Row* row) { return row->_positionText->GetText(); }
  /// The rows from top to bottom by their current place.
  std::vector<Row*> RowsTopDown() const {
    std::vector<Row*> rows = board.Rows;
    std::sort(rows.begin(), rows.end(), [](const Row* a, const Row* b) { return Y(a) > Y(b); });
    return rows;
  }

  TestWorld w;
  PlayerSave save;
  PlayerData& data = PlayerData::Instance();
  engine::GameObject* canvas = nullptr;
  Factory::Objects board;
};

}  // namespace quendra::test
