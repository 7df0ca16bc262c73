// The game-over panel opened through the panel manager as the game flow
// opens it, and its claim button tapped through the input system.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "ScreensFixture.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/flow/GameController.h"
#include "game/flow/GameOverPanelParams.h"
#include "game/screens/gameover/CurrencyElement.h"
#include "game/screens/gameover/GameOverPanel.h"
#include "game/screens/gameover/MovingCoinAnimator.h"
#include "game/screens/gameover/SuccessWordsElement.h"
#include "game/screens/ingame/InGamePanel.h"

namespace {

using CpiTemplate::Game::Scripts::GameOverPanelParams;
using CpiTemplate::Game::Scripts::UI::GameOverPanel;
using quendra::test::ScreensFixture;

// Opens the panel with its own parameters and reads back what its elements show. Each hand-back is
// counted and not just noted, so a test can tell a missing one from a double one.
class GameOverPanelTest : public ScreensFixture {
 protected:
  // These cases cover the panel's layout without the league leaderboard (its switch off);
  // the leaderboard's own cases switch it on.
  GameOverPanelTest() { Panel()._isLeaderboardActive = false; }

  GameOverPanel& Panel() { return *screens.GameOver; }
  /// Opens the panel for a level end; OnCompleted counts into handBacks.
  void Open(bool success, int earned) {
    // The callback holds this, so it must not run after the test object is gone.
    Panels().ChangePanel(std::make_shared<GameOverPanelParams>(success, earned, [this] { ++handBacks; }));
    w.Step();
  }
  engine::Button& Claim() { return *Panel().ClaimButton(); }
  std::string Message() { return Panel()._resultMessage.Get()->GetText(); }
  std::string Earned() { return Panel()._nonAdGroup.EarnedAmountText.Get()->GetText(); }
  std::string CoinBar() { return Panel()._coinBar.Get()->_coinText.Get()->GetText(); }
  float Scale(const engine::GameObject& obj) { return obj.GetTransform().LocalScale().x; }
  bool EmojiBurstShown() { return Panel()._emojiBackground.Get()->GetGameObject().ActiveSelf(); }

  int handBacks = 0;
};

TEST_F(GameOverPanelTest, AWonLevelBanksOnceWhenTheFirstCoinLandsAndHandsBackASecondAfterTheLast) {
  // A level and a balance unlike the defaults of other cases make the texts traceable: LEVEL 3 in
  // the message, and 100 + 250 = 350 in the bank at the end.
  Data().SetPlayerLevel(3);
  Data().SetCurrencyAmount(100);
  Open(true, 250);
  EXPECT_EQ(Message(), "LEVEL 3\nCOMPLETED!");
  EXPECT_EQ(Earned(), "+250");
  EXPECT_TRUE(EmojiBurstShown());
  EXPECT_EQ(Panel()._emojiImage.Get()->GetSprite(), Panel()._victoryEmoji);
  EXPECT_EQ(Panel().ResultEarnedAmount(), 250);

  // The top area is still dropping: the button cannot be pressed yet.
  w.Seconds(0.3F);
  EXPECT_FALSE(Claim().IsInteractable());
  // A tap during the drop must be ignored; had it been taken as a claim, the button would be
  // hidden on the next line.
  Tap(Claim());
  EXPECT_TRUE(Claim().GetGameObject().ActiveSelf());

  // Together with the 0.3 s above this makes 0.7 s since the opening, enough for the top to drop
  // and the elements to grow to full size.
  w.Seconds(0.4F);
  ASSERT_TRUE(Claim().IsInteractable());
  EXPECT_FLOAT_EQ(Scale(Claim().GetGameObject()), 1.0F);
  Tap(Claim());
  EXPECT_FALSE(Claim().GetGameObject().ActiveSelf()) << "the claim hides the button at once";
  // The money is banked when the first coin lands, so at this moment the coins are in the air and
  // the balance is still the old one.
  EXPECT_EQ(Data().CurrencyAmount(), 100) << "nothing is credited on the press";
  EXPECT_GT(Panel()._movingCoinAnimator.Get()->CoinsInFlight(), 0);

  // The first coin lands 1.75 s after the claim; the earned amount has counted down meanwhile.
  w.Seconds(1.6F);
  // This is 1.6 s after the claim, just short of the first landing at 1.75 s, so the balance must
  // not have moved yet.
  EXPECT_EQ(Data().CurrencyAmount(), 100);
  EXPECT_EQ(Earned(), "0");
  w.Seconds(0.3F);
  // Now 1.9 s after the claim. The first coin brings the whole 250 at once, not a twelfth of it;
  // the text of the bar follows more slowly.
  EXPECT_EQ(Data().CurrencyAmount(), 350);
  EXPECT_NE(CoinBar(), "350") << "the coin bar counts up";
  // This brings the time to 3.0 s after the claim, past the last landing at 2.3 s but before the
  // hand-back due at 3.3 s.
  w.Seconds(1.1F);
  EXPECT_EQ(CoinBar(), "350");
  EXPECT_EQ(Panel()._movingCoinAnimator.Get()->CoinsInFlight(), 0);

  // The last of the 12 coins lands 2.3 s after the claim; the hand-back follows 1 s later.
  EXPECT_EQ(handBacks, 0);
  // At 3.4 s the hand-back has just become due.
  w.Seconds(0.4F);
  EXPECT_EQ(handBacks, 1);
  // The extra five seconds give a repeated hand-back or a second credit time to appear.
  w.Seconds(5.0F);
  EXPECT_EQ(handBacks, 1);
  EXPECT_EQ(Data().CurrencyAmount(), 350) << "credited once";
}

TEST_F(GameOverPanelTest, ALostLevelSaysTryAgainWithTheDefeatEmojiAndStillBanks) {
  // Starting from zero makes the final balance equal to the amount earned, 300.
  Data().SetCurrencyAmount(0);
  Open(false, 300);
  EXPECT_EQ(Message(), "TRY\nAGAIN");
  EXPECT_FALSE(EmojiBurstShown());
  EXPECT_EQ(Panel()._emojiImage.Get()->GetSprite(), Panel()._defeatEmoji);
  w.Seconds(0.7F);
  Tap(Claim());
  // The claim needs about 3.3 s up to the hand-back, so four seconds cover the whole sequence.
  w.Seconds(4.0F);
  EXPECT_EQ(Data().CurrencyAmount(), 300);
  EXPECT_EQ(handBacks, 1);
}

TEST_F(GameOverPanelTest, TheHandBackWaitsWhileGameTimeIsPaused) {
  Open(true, 120);
  w.Seconds(0.7F);
  Tap(Claim());
  // This point lies between the last landing at 2.3 s and the hand-back at 3.3 s, so the pause
  // below hits the one-second wait itself and not the flight of the coins.
  w.Seconds(2.45F);
  ASSERT_EQ(Panel()._movingCoinAnimator.Get()->CoinsInFlight(), 0);
  w.Time().SetTimeScale(0.0F);
  w.Seconds(5.0F);
  EXPECT_EQ(handBacks, 0);
  w.Time().SetTimeScale(1.0F);
  // Game time since the claim is now 2.45 + 1.0 = 3.45 s, past the 3.3 s that are needed. The five
  // paused seconds counted for nothing.
  w.Seconds(1.0F);
  EXPECT_EQ(handBacks, 1);
}

TEST_F(GameOverPanelTest, AnAmountOfMinusOneBecomesAMultipleOfTenFrom1000To1990) {
  // The amount can differ from one opening to the next, so the step and both limits are checked
  // over twenty openings.
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    Open(true, -1);
    const int amount = Panel().ResultEarnedAmount();
    EXPECT_EQ(amount % 10, 0);
    EXPECT_GE(amount, 1000);
    EXPECT_LE(amount, 1990);
    // The text must show the amount that was chosen, not the -1 that was passed in.
    EXPECT_EQ(Earned(), "+" + std::to_string(amount));
    // Closing after each turn makes the next Open a fresh start of the panel.
    Panels().Close();
    w.Step();
  }
}

TEST_F(GameOverPanelTest, AReopenedPanelDropsItsTopAndGrowsEveryElementAgain) {
  Open(true, 100);
  w.Seconds(0.7F);
  Panels().Close();
  w.Step();
  EXPECT_FALSE(Panel().GetGameObject().ActiveSelf());
  // Closing puts the top area and the scales back to their starting values. Without that, the next
  // opening would show everything in place before its animation ran.
  EXPECT_FLOAT_EQ(Panel()._topArea.Get()->AnchoredPosition().y, GameOverPanel::kTopAreaHiddenY);
  EXPECT_FLOAT_EQ(Scale(Claim().GetGameObject()), 0.0F);
  EXPECT_FLOAT_EQ(Scale(Panel()._emojiArea.Get()->GetGameObject()), 0.0F);

  Open(false, 100);
  // At 0.2 s the top is still on its way down, and the elements wait for it at scale zero.
  w.Seconds(0.2F);
  EXPECT_FLOAT_EQ(Scale(Claim().GetGameObject()), 0.0F) << "nothing grows before the top has dropped";
  w.Seconds(0.5F);
  EXPECT_FLOAT_EQ(Panel()._topArea.Get()->AnchoredPosition().y, 0.0F);
  EXPECT_FLOAT_EQ(Scale(Claim().GetGameObject()), 1.0F);
  EXPECT_FLOAT_EQ(Scale(Panel()._emojiArea.Get()->GetGameObject()), 1.0F);
  EXPECT_TRUE(Claim().IsInteractable());
}

TEST_F(GameOverPanelTest, PlainPanelParametersAreRefusedAndThePanelStaysHidden) {
  // These parameters carry the right panel name but no result, amount or callback, so the name
  // alone must not be enough to show the panel.
  Panels().Open(std::make_shared<ZelkorNavigation::Models::PanelParams>("GameOverPanel"));
  w.Step();
  EXPECT_FALSE(Panel().GetGameObject().ActiveSelf());
}

TEST_F(GameOverPanelTest, TheCoinBarShakesWhenCoinsRunShortAndStraightensAgain) {
  Open(true, 100);
  w.Seconds(0.7F);
  engine::Transform& container = Panel()._coinBar.Get()->_coinContainer.Get()->GetTransform();
  CpiTemplate::Game::Scripts::GameController::InsufficientFunds();
  w.Seconds(0.05F);
  // For a tilt about z the quaternion's z is the sine of half the angle, so 0.001 stands for
  // roughly 0.1 degrees. The absolute value is taken because the shake may lean to either side.
  EXPECT_GT(std::abs(container.LocalRotation().z), 1e-3F) << "tilted while shaking";
  w.Seconds(0.5F);
  // A w of 1 means no rotation, so the bar has come back to straight and has not stopped at some
  // leftover tilt.
  EXPECT_NEAR(container.LocalRotation().w, 1.0F, 1e-6F);
}

TEST_F(ScreensFixture, TheInGamePanelShowsTheLevelAndTheCoinBalanceAtTheTop) {
  Data().SetPlayerLevel(7);
  Data().SetCurrencyAmount(1234);
  Panels().ChangePanel("InGamePanel");
  w.Step();
  auto& panel = *screens.InGame;
  EXPECT_EQ(panel._levelText.Get()->GetText(), "LEVEL 7");
  const auto* bar = panel.GetGameObject().GetComponentInChildren<CpiTemplate::Game::Scripts::UI::CurrencyElement>();
  ASSERT_NE(bar, nullptr);
  // Thousands are separated by a dot, so 1234 reads as 1.234.
  EXPECT_EQ(bar->_coinText.Get()->GetText(), "1.234");
  const engine::Rect level = ScreenRect(*panel._levelText.Get());
  const engine::Rect coins = ScreenRect(*bar);
  // Screen y grows upwards here: the lower edge of the text must be above 1948.8 of 2436.
  EXPECT_GT(level.Min().y, 2436.0F * 0.8F) << "near the top";
  EXPECT_NEAR(level.Center().x, 1125.0F / 2.0F, 1.0F) << "centred";
  EXPECT_LT(coins.Max().x, 1125.0F);
  EXPECT_LT(coins.Max().y, 2436.0F);
  EXPECT_FALSE(level.Overlaps(coins));
}

// The game defines no main-menu panel: the back key leaves the panel in view and the game running.
TEST_F(ScreensFixture, TheBackKeyKeepsTheGamePanelsInView) {
  for (const char* type : {"InGamePanel", "GameOverPanel"}) {
    SCOPED_TRACE(type);
    // The game-over panel refuses plain parameters, so it needs its own kind, while the in-game
    // panel opens by name.
    if (std::string_view(type) == "GameOverPanel") {
      Panels().ChangePanel(std::make_shared<GameOverPanelParams>(true, 10));
    } else {
      Panels().ChangePanel(type);
    }
    w.Seconds(0.1F);
    // Asserted before the key is pressed; otherwise a panel that never opened would look like one
    // the key had closed.
    ASSERT_TRUE(Panels().CompareActiveContentType(type));
    input->InjectKey(engine::KeyCode::Escape, true);
    // The key is held for a whole frame, so the press is seen before the release arrives.
    w.Step();
    input->InjectKey(engine::KeyCode::Escape, false);
    w.Seconds(0.2F);
    EXPECT_TRUE(Panels().CompareActiveContentType(type));
    EXPECT_FALSE(w.World().GetApplication().QuitRequested());
  }
}

}  // namespace

namespace {

TEST_F(ScreensFixture, APraiseWordPopsUpStaysASecondAndGoes) {
  // The true extends the search to inactive children, which is needed because the panel has not
  // been opened yet.
  auto* words = screens.GameOver->GetGameObject().GetComponentInChildren<CpiTemplate::Game::Scripts::UI::SuccessWordsElement>(true);
  ASSERT_NE(words, nullptr);
  Panels().ChangePanel(std::make_shared<GameOverPanelParams>(true, 10));
  w.Step();
  engine::Text& text = *words->_text.Get();
  EXPECT_FALSE(text.GetGameObject().ActiveSelf()) << "hidden until shot";
  int started = 0;
  int completed = 0;
  // The callbacks refer to local counters, so the word has to finish before the test returns; the
  // waits below see to that.
  words->ShootRandomWord([&] { ++started; }, [&] { ++completed; });
  EXPECT_TRUE(text.GetGameObject().ActiveSelf());
  const auto& list = words->_successWords;
  // Which word comes up is not fixed, so the check is that it belongs to the list, and the message
  // prints the one shown.
  EXPECT_NE(std::find(list.begin(), list.end(), text.GetText()), list.end()) << text.GetText();
  w.Seconds(0.6F);
  EXPECT_EQ(started, 1);
  EXPECT_FLOAT_EQ(text.GetTransform().LocalScale().x, 1.0F);
  // That is 1.4 s since the shot: the word has grown and is still within its second of rest.
  w.Seconds(0.8F);
  EXPECT_TRUE(text.GetGameObject().ActiveSelf()) << "it stays a second";
  // At 2.2 s the word is gone and has reported its end once.
  w.Seconds(0.8F);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(text.GetGameObject().ActiveSelf());
}

}  // namespace
