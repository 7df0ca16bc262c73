/*
 * Plays game overs on the leaderboard and checks the stored league and rank, the rows on screen
 * and the flag lookup. The usual path is to build the board, store a starting place and call
 * GameOver(), which updates the table, plays the scroll and steps the world until the callback;
 * tests that look at a state in between make those calls themselves. League and rank live in the
 * PlayerData singleton that the table reads and writes, so a starting place has to be stored
 * before the update. A smaller rank is better, and a gain is subtracted from it.
 */
#include <cmath>
#include <set>
#include <string>

#include "LeaderboardFixture.h"
#include "engine/core/Transform.h"
#include "game/screens/leaderboard/CountryFlags.h"
#include "game/screens/leaderboard/LeaderboardDatabase.h"
#include "game/screens/leaderboard/LeaderboardLeagueIndicatorElement.h"

namespace quendra::test {
namespace {

using CpiTemplate::ZelkorFakeLeaderboard::Scripts::LeagueIndicatorState;
using ::Game::Scripts::Models::Leaderboards::CountryFlags;

// Leagues whose gain is fixed, so a test knows the outcome.
std::vector<CpiTemplate::ZelkorFakeLeaderboard::Scripts::LeagueData> FixedLeagues(int gain) {
  // The lowest and highest gain are the same number, which leaves the draw one outcome. The second
  // field is the player count from which a newcomer's rank is counted down: 60 players and a gain
  // of 3 give rank 57.
  return {{"FIRST", 30, gain, gain}, {"SECOND", 60, gain, gain}, {"LAST", 90, gain, gain}};
}

TEST_F(LeaderboardFixture, TheFirstGameOverEntersTheFirstLeagueAndGainsWithinItsRange) {
  Build();
  // A fresh save holds league -1 and rank 1; the first game over has to turn that into league 0
  // instead of treating rank 1 as a league already won.
  ASSERT_EQ(data.LeaderboardLeagueIndex(), -1);
  ASSERT_EQ(data.LeaderboardPosition(), 1);
  const LeagueData first = Factory::DefaultLeagues().front();
  GameOver();
  EXPECT_EQ(data.LeaderboardLeagueIndex(), 0);
  const int gain = board.Table->ProgressAmount();
  EXPECT_GE(gain, first.MINProgressAmount);
  EXPECT_LE(gain, first.MAXProgressAmount);
  // Entering puts the player at the bottom, at the rank equal to the player count, and the same
  // game over already takes its gain off.
  EXPECT_EQ(data.LeaderboardPosition(), first.PlayerCount - gain);
  EXPECT_EQ(board.Table->_leagueIndicatorText->GetText(), first.LeagueName + " LEAGUE");
}

TEST_F(LeaderboardFixture, AGainPastRankOneStopsAtRankOneWithTheFirstRankFrame) {
  Build(FixedLeagues(10));
  Place(0, 5);
  GameOver();
  // Rank 5 leaves four places to climb, so the drawn 10 is cut to 4 and ProgressAmount() reports
  // the places really gained.
  EXPECT_EQ(board.Table->ProgressAmount(), 4);
  EXPECT_EQ(data.LeaderboardPosition(), 1);
  const Row* player = board.Frame->PlayerElement();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(RankText(player), "#1");
  EXPECT_TRUE(player->_outerFrameImage->GetGameObject().ActiveSelf());
  EXPECT_EQ(player->_outerFrameImage->Color(), player->_firstPositionOuterFrame.Color);
}

TEST_F(LeaderboardFixture, RankOneStartsTheNextLeagueAtTheNextGameOverWithAGainThere) {
  Build(FixedLeagues(3));
  // Rank 1 in a league that is not the last moves the player up at the next update.
  Place(0, 1);
  GameOver();
  EXPECT_EQ(data.LeaderboardLeagueIndex(), 1);
  // The climb starts from the bottom of SECOND, 60, and the gain of 3 counts there at once, giving
  // 57.
  EXPECT_EQ(data.LeaderboardPosition(), 60 - 3);
  EXPECT_EQ(board.Table->_leagueIndicatorText->GetText(), "SECOND LEAGUE");
  const auto& cups = board.Table->_leagueIndicatorElements;
  ASSERT_EQ(cups.size(), 3U);
  // The cup states follow from the league index, now 1: a smaller index is passed, the same index
  // is current, a larger one is locked.
  EXPECT_EQ(cups[0]->State(), LeagueIndicatorState::Passed);
  EXPECT_EQ(cups[1]->State(), LeagueIndicatorState::Current);
  EXPECT_EQ(cups[2]->State(), LeagueIndicatorState::Locked);
  EXPECT_TRUE(cups[1]->_outerFrameImage->GetGameObject().ActiveSelf());
  EXPECT_FALSE(cups[2]->_enabledCupImage->GetGameObject().ActiveSelf());
  EXPECT_TRUE(cups[2]->_disabledCupImage->GetGameObject().ActiveSelf());
}

TEST_F(LeaderboardFixture, RankOneOfTheLastLeagueStaysAndCallsBackAtOnce) {
  Build(FixedLeagues(3));
  // Index 2 is the last of the three leagues, so at rank 1 there is nowhere left to go.
  Place(2, 1);
  board.Table->UpdateLeaderboard();
  EXPECT_TRUE(board.Table->IsCompleted());
  EXPECT_EQ(board.Table->ProgressAmount(), 0);
  bool done = false;
  board.Table->PlayUpdateAnimation([&done] { done = true; });
  // No frame has been stepped yet, so the callback must have run inside PlayUpdateAnimation()
  // itself.
  EXPECT_TRUE(done);
  w.Frames(10);
  EXPECT_EQ(data.LeaderboardLeagueIndex(), 2);
  EXPECT_EQ(data.LeaderboardPosition(), 1);
  for (const Row* row : board.Rows) EXPECT_FALSE(row->IsMoving());
}

TEST_F(LeaderboardFixture, TheBoardsDrawsLeaveTheWorldsRandomSourceAlone) {
  Build();
  // A copy of the whole generator state; comparing it afterwards reveals even a single draw taken
  // from the world's generator.
  const std::mt19937_64 before = w.World().GetRandom().Engine();
  GameOver();
  GameOver();
  EXPECT_TRUE(before == w.World().GetRandom().Engine()) << "the game's own draws (levels, coins, replays) stay put";
}

TEST_F(LeaderboardFixture, TheScrollTimeGrowsFromHalfASecondToTwoSeconds) {
  // The expected times lie on a line from 0.5 s at a gain of 1 to 2 s at 20 and are held at both
  // ends. A gain of 10 is 9 of the 19 steps, 0.5 + 9 * 1.5 / 19, about 1.21 s.
  const struct {
    int gain;
    float seconds;
  } cases[] = {{0, 0.5F}, {1, 0.5F}, {10, 0.5F + 9.0F * 1.5F / 19.0F}, {20, 2.0F}, {45, 2.0F}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_FLOAT_EQ(Table::MovementTimeFor(c.gain), c.seconds);
  }
}

// Every gain up to past two full cycles of rows: the rows end in their starting slots showing
// consecutive ranks around the player's new rank, and rows that wrapped got better ranks.
TEST_F(LeaderboardFixture, RowsWrapFromBottomToTopAndEndWithConsecutiveRanks) {
  Build();
  // Heights are rounded so that float drift makes no new slot, and kept as a set because the rows
  // trade places with one another.
  std::set<long> slots;
  for (const Row* row : board.Rows) slots.insert(std::lround(Y(row)));
  for (int gain = 1; gain <= 12; ++gain) {
    SCOPED_TRACE(gain);
    // Swapping the league table keeps the board and fixes the gain. From rank 200 even a gain of
    // 12 stays far from rank 1, so nothing is cut.
    board.Table->_leagueData = {{"ONLY", 500, gain, gain}};
    Place(0, 200);
    int wraps = 0;
    std::vector<engine::EventToken> tokens;
    for (Row* row : board.Rows) tokens.push_back(row->SentToTop.Subscribe([&wraps](Row&) { ++wraps; }));
    GameOver();
    // The handlers refer to this pass's wraps counter, so they must be gone before the pass ends.
    for (std::size_t i = 0; i < board.Rows.size(); ++i) board.Rows[i]->SentToTop.Unsubscribe(tokens[i]);

    EXPECT_EQ(data.LeaderboardPosition(), 200 - gain);
    EXPECT_GT(wraps, 0);
    const auto rows = RowsTopDown();
    std::set<long> ended;
    for (const Row* row : rows) ended.insert(std::lround(Y(row)));
    EXPECT_EQ(ended, slots);
    const int playerIndex = board.Frame->PlayerArrayPosition();
    EXPECT_EQ(rows[static_cast<std::size_t>(playerIndex)], board.Frame->PlayerElement());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // The player's slot shows the new rank and the slots around it count on from there. With a
      // gain of 5 and the player at index 2, the top row would be 195 + 0 - 2 = 193.
      const int expected = 200 - gain + static_cast<int>(i) - playerIndex;
      EXPECT_EQ(rows[i]->Position(), expected) << "row " << i;
      EXPECT_EQ(RankText(rows[i]), "#" + std::to_string(expected)) << "row " << i;
    }
    // Puts the rows back so that the next gain starts from the same layout.
    board.Table->Reset();
  }
}

TEST_F(LeaderboardFixture, TheScrollGrowsThePlayerRowCountsItsRankAndRaisesCompletionOnce) {
  Build(FixedLeagues(10));
  Place(0, 30);
  board.Table->UpdateLeaderboard();
  int completed = 0;
  int callbacks = 0;
  const auto token = board.Table->ProgressUpdateCompleted.Subscribe([&completed] { ++completed; });
  board.Table->PlayUpdateAnimation([&callbacks] { ++callbacks; });
  const Row* player = board.Frame->PlayerElement();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->_nameText->GetText(), "YOU");
  EXPECT_FALSE(player->_backgroundImage->Maskable());
  // Mid-scroll: grown, counting between the old and the new rank, other rows moving.
  w.Seconds(0.5F + Table::MovementTimeFor(10) * 0.5F);
  // Half of the 1.21 s movement after the first 0.5 s is about 1.1 s into the animation, well
  // before its end.
  EXPECT_NEAR(player->GetTransform().LocalScale().x, Frame::CompetitorElementScaleAmount, 1e-3F);
  EXPECT_LT(player->Position(), 30);
  EXPECT_GT(player->Position(), 20);
  int moving = 0;
  for (const Row* row : board.Rows) moving += row->IsMoving() ? 1 : 0;
  // The player's row is the one that does not move; the others scroll past it.
  EXPECT_EQ(moving, Factory::RowCount - 1);
  // Waits well past the end, so that a second completion or callback would be counted too.
  w.Seconds(Table::MovementTimeFor(10) + 1.0F);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(callbacks, 1);
  EXPECT_FLOAT_EQ(player->GetTransform().LocalScale().x, 1.0F);
  EXPECT_TRUE(player->_backgroundImage->Maskable());
  EXPECT_EQ(RankText(player), "#20");
  board.Table->ProgressUpdateCompleted.Unsubscribe(token);
}

TEST_F(LeaderboardFixture, ResetMidScrollPutsEveryRowBack) {
  Build(FixedLeagues(7));
  // Kept by row index, since a reset must return each row to its own place and not just fill the
  // same slots.
  std::vector<float> initial;
  for (const Row* row : board.Rows) initial.push_back(Y(row));
  Place(0, 30);
  board.Table->UpdateLeaderboard();
  board.Table->PlayUpdateAnimation();
  w.Seconds(1.0F);
  board.Table->Reset();
  // Longer than the longest movement of 2 s, so an animation that survived the reset would show up
  // as a moved row.
  w.Seconds(3.0F);
  for (std::size_t i = 0; i < board.Rows.size(); ++i) {
    EXPECT_FLOAT_EQ(Y(board.Rows[i]), initial[i]);
    EXPECT_FALSE(board.Rows[i]->IsMoving());
    EXPECT_FLOAT_EQ(board.Rows[i]->GetTransform().LocalScale().x, 1.0F);
  }
}

// The game's league table, played by a table without rows (the same rules, no animation):
// the second league comes within about ten game overs, the last takes hundreds.
TEST_F(LeaderboardFixture, TheGameLeaguesPaceTheClimb) {
  Build();
  // With no rows to animate, the loop below can run thousands of game overs without stepping the
  // world.
  board.Table->_competitorsFrame = nullptr;
  const int leagues = static_cast<int>(Factory::DefaultLeagues().size());
  std::vector<int> gameOversIn(static_cast<std::size_t>(leagues), 0);
  // The cap ends the loop if the climb never completes; the assertion after it then reports that.
  for (int gameOver = 0; gameOver < 5000 && !board.Table->IsCompleted(); ++gameOver) {
    board.Table->UpdateLeaderboard();
    board.Table->PlayUpdateAnimation();
    // Counted after the update, so the index is no longer -1 and a game over that enters a league
    // counts for that league.
    ++gameOversIn[static_cast<std::size_t>(data.LeaderboardLeagueIndex())];
  }
  ASSERT_TRUE(board.Table->IsCompleted());
  EXPECT_GE(gameOversIn[0], 6);
  EXPECT_LE(gameOversIn[0], 13);
  for (int i = 1; i < leagues; ++i) EXPECT_GT(gameOversIn[static_cast<std::size_t>(i)], gameOversIn[static_cast<std::size_t>(i - 1)]);
  EXPECT_GE(gameOversIn.back(), 250);
}

TEST_F(LeaderboardFixture, ThePlayerIsYouUnderTheRowFlagAndCompetitorsAreFromTheTable) {
  Build();
  board.Table->UpdateLeaderboard();
  const auto flags = CountryFlags::Create(nullptr);
  for (const Row* row : board.Rows) {
    if (row->IsPlayer()) {
      EXPECT_EQ(row->_nameText->GetText(), "YOU");
      EXPECT_EQ(row->_flagImage->GetSprite()->Name, "Flag_row");
    } else {
      const std::string name = row->_nameText->GetText();
      EXPECT_NE(std::find(CpiTemplate::ZelkorFakeLeaderboard::Scripts::LeaderboardDatabase::CompetitorNames.begin(),
                          CpiTemplate::ZelkorFakeLeaderboard::Scripts::LeaderboardDatabase::CompetitorNames.end(), name),
                CpiTemplate::ZelkorFakeLeaderboard::Scripts::LeaderboardDatabase::CompetitorNames.end())
          << name;
      ASSERT_NE(row->_flagImage->GetSprite(), nullptr);
    }
  }
}

TEST(CountryFlagsTest, LookupIgnoresCaseAndFallsBackToTheDefaultFlag) {
  TestWorld w;
  const auto flags = CountryFlags::Create(nullptr);
  EXPECT_GE(flags.Flags().Count(), 21U);
  // Both spellings must give the same sprite object, not just one of the same name.
  EXPECT_EQ(flags.GetFlag("DE"), flags.GetFlag("de"));
  EXPECT_EQ(flags.GetFlag("De")->Name, "Flag_de");
  EXPECT_EQ(flags.GetFlag("zz"), flags.DefaultFlag());
  EXPECT_EQ(flags.GetFlag(""), flags.DefaultFlag());
  EXPECT_TRUE(w.Log().Contains("Country Code is NULL or EMPTY!!!"));
  // A fixed seed makes the fifty draws repeatable, so a drawn code without a flag fails on each
  // run instead of now and then.
  engine::Random random(7);
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(flags.Flags().ContainsKey(flags.GetRandomCountryCode(random)));
}

}  // namespace
}  // namespace quendra::test
