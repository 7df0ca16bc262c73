// The league leaderboard inside the game-over panel as the game builds it,
// and the settings button of the in-game panel, tapped through the input system.

#include <gtest/gtest.h>

#include <memory>

#include "ScreensFixture.h"
#include "engine/ui/Text.h"
#include "game/flow/GameOverPanelParams.h"
#include "game/screens/common/CommonScreenTypes.h"
#include "game/screens/gameover/CurrencyElement.h"
#include "game/screens/gameover/GameOverPanel.h"
#include "game/screens/ingame/InGamePanel.h"
#include "game/screens/leaderboard/GameOverLeaderboard.h"
#include "game/screens/leaderboard/LeaderboardCompetitorElement.h"
#include "game/screens/leaderboard/LeaderboardCompetitorsFrame.h"
#include "game/screens/leaderboard/LeaderboardFactory.h"
#include "game/screens/leaderboard/LeaderboardTableElement.h"
#include "navigation/PopupManager.h"

namespace {

using CpiTemplate::Game::Scripts::GameOverPanelParams;
using CpiTemplate::ZelkorFakeLeaderboard::UI::LeaderboardFactory;
using CpiTemplate::ZelkorFakeLeaderboard::UI::LeaderboardTableElement;
using quendra::test::ScreensFixture;

// Opens the panel with the leaderboard left switched on and finds the board inside it. The amount
// earned is fixed at 100 because these checks are about ranks, not money.
class GameOverLeaderboardTest : public ScreensFixture {
 protected:
  CpiTemplate::Game::Scripts::UI::GameOverPanel& Panel() { return *screens.GameOver; }
  LeaderboardTableElement& Table() {
    // Inactive children are searched too, so the board is found even while the panel is closed.
    // The result is dereferenced at once, so the panel must contain a table.
    return *Panel().GetGameObject().GetComponentInChildren<LeaderboardTableElement>(true);
  }
  void Open(bool success) {
    Panels().ChangePanel(std::make_shared<GameOverPanelParams>(success, 100, [this] { ++handBacks; }));
    w.Step();
  }
  int handBacks = 0;
};

TEST_F(GameOverLeaderboardTest, TheGameOverPanelPlaysTheBoardBeforeItsClaimCanBePressed) {
  // The rest of the test depends on the switch being on without the test setting it.
  ASSERT_TRUE(Panel()._isLeaderboardActive);
  Open(false);
  EXPECT_TRUE(Table().GetGameObject().ActiveInHierarchy());
  EXPECT_FALSE(Panel()._emojiArea.Get()->GetGameObject().ActiveSelf()) << "the board stands in for the emoji";
  EXPECT_EQ(Table()._leagueIndicatorText->GetText(), "BRONZE LEAGUE") << "a lost level counts too";
  // Read after the opening, because the gain belongs to the round that is now being played.
  const int gain = Table().ProgressAmount();
  // The player enters the first league at its last place, which equals its player count. With 50
  // places and a gain of 8, for example, the new rank would be 42.
  const int entry = LeaderboardFactory::DefaultLeagues().front().PlayerCount;

  // The top area drops (0.35 s), then the player's row grows (0.5 s) and the rows scroll.
  w.Seconds(0.35F + 0.5F + Table().MovementTime() * 0.5F);
  EXPECT_FALSE(Panel().ClaimButton()->IsInteractable()) << "the claim waits for the board";
  // The new rank is already stored while the rows are still halfway through their scroll, so it
  // does not depend on the animation reaching its end.
  EXPECT_EQ(Data().LeaderboardPosition(), entry - gain);
  // Covers the second half of the scroll, then 0.5 s and 0.3 s more for what follows before the
  // claim is released.
  w.Seconds(Table().MovementTime() * 0.5F + 0.5F + 0.3F);
  EXPECT_TRUE(Panel().ClaimButton()->IsInteractable());
  const auto* player = Table().CompetitorsFrame()->PlayerElement();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->_positionText->GetText(), "#" + std::to_string(entry - gain));

  // Leaving the panel puts the rows back; the next game over starts from the stored rank.
  Panels().Close();
  w.Step();
  // Closing must leave no row in motion, or the next opening would begin with rows still on their
  // way.
  for (const auto* row : Table().CompetitorsFrame()->_competitorElements) EXPECT_FALSE(row->IsMoving());
  Open(true);
  // Read one frame after the opening, before the rows have scrolled, so it shows the starting
  // place: the rank won in the first round, not the league's last place again.
  EXPECT_EQ(Table().CompetitorsFrame()->PlayerElement()->Position(), entry - gain);
}

TEST_F(ScreensFixture, TheSettingsButtonAtTheTopOfTheInGamePanelOpensTheSettings) {
  Panels().ChangePanel("InGamePanel");
  w.Step();
  auto& panel = *screens.InGame;
  // Takes the first button found under the panel; the tap at the end confirms that it is the one
  // for the settings.
  const auto* button = panel.GetGameObject().GetComponentInChildren<engine::Button>();
  ASSERT_NE(button, nullptr);
  const engine::Rect settings = ScreenRect(*button);
  const engine::Rect level = ScreenRect(*panel._levelText.Get());
  const auto* bar = panel.GetGameObject().GetComponentInChildren<CpiTemplate::Game::Scripts::UI::CurrencyElement>();
  ASSERT_NE(bar, nullptr);
  // The lower edge must lie above 2070.6 of 2436, and the right edge below must stay left of
  // 281.25 of 1125.
  EXPECT_GT(settings.Min().y, 2436.0F * 0.85F) << "near the top";
  EXPECT_LT(settings.Max().x, 1125.0F * 0.25F) << "on the left";
  EXPECT_FALSE(settings.Overlaps(level));
  EXPECT_FALSE(settings.Overlaps(ScreenRect(*bar)));

  Tap(*button);
  // Gives the popup time to open before the manager is asked which one is active.
  w.Seconds(0.5F);
  const auto* active = ZelkorNavigation::Nav::Popup()->ActivePopupView();
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(active->ContentType, ::Game::ZelkorTemplates::UI::Common::Scripts::CommonScreenTypes::SettingsPopup);
}

}  // namespace
