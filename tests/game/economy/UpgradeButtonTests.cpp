/*
 * Builds the upgrade panel with chosen coins and levels, clicks its buttons from code and checks
 * three things together: the saved player data, the upgrade events and what the buttons show. A
 * button decides whether it is on when it is refreshed, and a purchase refreshes both buttons
 * since they spend the same coins. Setting the coins directly does not refresh them, so tests that
 * do this call UpdateButtonState() or show the panel again.
 */
#include <gtest/gtest.h>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "EconomyFixture.h"
#include "engine/ui/RectTransform.h"

namespace {

using quendra::test::EconomyFixture;

constexpr glm::vec4 kWhite{1.0F, 1.0F, 1.0F, 1.0F};
constexpr glm::vec4 kGrey{0.5F, 0.5F, 0.5F, 1.0F};
constexpr glm::vec4 kBlack{0.0F, 0.0F, 0.0F, 1.0F};

class UpgradeButtonTest : public EconomyFixture {
 protected:
  void ExpectOn(const UpgradeButton& b) {
    EXPECT_TRUE(Control(b).Interactable());
    EXPECT_FLOAT_EQ(Background(b).Color().a, 1.0F);
    EXPECT_EQ(Price(b).Color(), kWhite);
  }
  // An off button is faded to 0.15 alpha. Its price colour tells the two reasons apart: black at
  // the maximum level, grey when coins are short.
  void ExpectOff(const UpgradeButton& b) {
    EXPECT_FALSE(Control(b).Interactable());
    EXPECT_FLOAT_EQ(Background(b).Color().a, 0.15F);
    EXPECT_EQ(Price(b).Color(), b.IsMaxLevel() ? kBlack : kGrey);
  }
};

TEST_F(UpgradeButtonTest, ANewPlayerSeesLevelOneAndThePriceOfLevelTwo) {
  BuildShown(0);
  for (UpgradeButton* b : {&LogButton(), &IncomeButton()}) {
    EXPECT_EQ(b->UpgradeLevel(), 1);
    EXPECT_EQ(b->NextUpgradeLevel(), 2);
    // The price of the level already held, 250 for level 1; a click charges the next one, 300.
    EXPECT_EQ(b->CurrentUpgradePrice(), 250);
    EXPECT_EQ(b->NextUpgradePrice(), 300);
    EXPECT_EQ(Level(*b).GetText(), "LV. 1");
    EXPECT_EQ(Price(*b).GetText(), "300");
    EXPECT_TRUE(CoinIcon(*b).ActiveSelf());
    ExpectOff(*b);
  }
}

struct FirstPurchaseCase {
  const char* name;
  int coins;
  // Expected both from CanBeUpgraded() before the click and from the click itself.
  bool bought;
  int coinsAfter;
  int levelAfter;
};

// 300 coins is exactly the price of log level 2; one coin less buys nothing.
TEST_F(UpgradeButtonTest, FirstLogPurchaseNeedsThreeHundredCoins) {
  const FirstPurchaseCase cases[] = {
      {"299 coins", 299, false, 299, 1},
      {"300 coins", 300, true, 0, 2},
      {"1000 coins", 1000, true, 700, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    logUpgrades.clear();
    // A panel from the previous case is removed, and a frame is run, before the next one is built.
    if (panel.Canvas != nullptr) {
      w.Scene().Destroy(*panel.Canvas);
      w.Step();
    }
    // Player data outlives the cases, so both levels are set to 1 explicitly. Passing 0 would keep
    // the level 2 bought in the 300-coin case.
    BuildShown(c.coins, 1, 1);
    EXPECT_EQ(LogButton().CanBeUpgraded(), c.bought);
    Click(LogButton());
    EXPECT_EQ(data.CurrencyAmount(), c.coinsAfter);
    EXPECT_EQ(data.LogUpgradeLevel(), c.levelAfter);
    EXPECT_EQ(Level(LogButton()).GetText(), "LV. " + std::to_string(c.levelAfter));
    EXPECT_EQ(logUpgrades, c.bought ? std::vector<int>{2} : std::vector<int>{});
    EXPECT_EQ(data.IncomeUpgradeLevel(), 1);
    EXPECT_EQ(incomeUpgrades, 0);
  }
}

TEST_F(UpgradeButtonTest, BuyingWithExactlyThePriceLeavesNothingAndTurnsBothButtonsOff) {
  BuildShown(300);
  ExpectOn(LogButton());
  ExpectOn(IncomeButton());
  Click(LogButton());
  EXPECT_EQ(data.CurrencyAmount(), 0);
  EXPECT_EQ(Price(LogButton()).GetText(), "360");
  ExpectOff(LogButton());
  // Income is still at level 1 and costs 300, so it goes off because of the coins spent on the
  // other button.
  ExpectOff(IncomeButton());
}

TEST_F(UpgradeButtonTest, BuyingOneUpgradeTurnsTheOtherOffWhenCoinsRunShort) {
  BuildShown(500);
  Click(IncomeButton());
  EXPECT_EQ(incomeUpgrades, 1);
  EXPECT_TRUE(logUpgrades.empty());
  EXPECT_EQ(data.IncomeUpgradeLevel(), 2);
  // Of 500 coins 200 remain, less than the 360 for the next income level and the 300 for the first
  // log level.
  EXPECT_EQ(data.CurrencyAmount(), 200);
  ExpectOff(IncomeButton());
  ExpectOff(LogButton());
}

TEST_F(UpgradeButtonTest, EachLogPurchaseRaisesTheNewLevelAndChargesTheLevelBeforeIt) {
  // The exact sum of the prices of levels 2, 3 and 4, so a wrong charge at one step leaves coins
  // over or blocks a later click.
  BuildShown(300 + 360 + 432);
  Click(LogButton());
  Click(LogButton());
  Click(LogButton());
  EXPECT_EQ(logUpgrades, (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(data.CurrencyAmount(), 0);
  EXPECT_EQ(Price(LogButton()).GetText(), "518");
}

TEST_F(UpgradeButtonTest, LevelTwentyShowsMaxInBlackShiftedOnceWithoutCoin) {
  // Starts one level below the maximum with 5000 coins beyond its price, so the later off state
  // comes from the level and not from a lack of coins.
  BuildShown(7987 + 5000, 19);
  EXPECT_EQ(LogButton().NextUpgradePrice(), 7987);
  // The label groups thousands with a dot, while the price itself stays the integer 7987.
  EXPECT_EQ(Price(LogButton()).GetText(), "7.987");
  const glm::vec2 before = Price(LogButton()).GetRectTransform().AnchoredPosition();

  Click(LogButton());
  EXPECT_EQ(data.LogUpgradeLevel(), 20);
  EXPECT_EQ(data.CurrencyAmount(), 5000);
  EXPECT_EQ(logUpgrades, std::vector<int>{20});
  EXPECT_TRUE(LogButton().IsMaxLevel());
  EXPECT_EQ(Price(LogButton()).GetText(), "MAX");
  EXPECT_EQ(Price(LogButton()).Color(), kBlack);
  EXPECT_EQ(Level(LogButton()).GetText(), "LV. 20");
  EXPECT_FALSE(CoinIcon(LogButton()).ActiveSelf());
  EXPECT_EQ(Price(LogButton()).GetRectTransform().AnchoredPosition(), before + glm::vec2(15.0F, 0.0F));
  ExpectOff(LogButton());
  ExpectOn(IncomeButton());  // 5000 coins still buy income

  // Refreshes and a re-enable keep "MAX" where it is: the shift happens once.
  Click(IncomeButton());
  panel.Controller->SetEnabled(false);
  panel.Controller->SetEnabled(true);
  UpgradePanel::Toggle(true);
  EXPECT_EQ(Price(LogButton()).GetRectTransform().AnchoredPosition(), before + glm::vec2(15.0F, 0.0F));
  EXPECT_EQ(Price(LogButton()).GetText(), "MAX");
  ExpectOff(LogButton());
  data.SetCurrencyAmount(1000000);
  LogButton().UpdateButtonState();
  EXPECT_FALSE(LogButton().CanBeUpgraded()) << "no level 21, whatever the coins";
  ExpectOff(LogButton());
}

TEST_F(UpgradeButtonTest, ASavedLevelBeyondTheMaximumCountsAsMax) {
  // The store keeps an out-of-range saved value as it is; the button must still stop.
  ASSERT_TRUE(obscured->SetInt("IncomeUpgradeLevel", 40));
  // Loads the stored 40 into the player data. BuildShown() below gets no income level, so it
  // leaves this value in place.
  Velmora::Plugins::VelStats::PlayerStats::PopulateFromStore("IncomeUpgradeLevel");
  ASSERT_EQ(data.IncomeUpgradeLevel(), 40);
  BuildShown(1000000);
  EXPECT_TRUE(IncomeButton().IsMaxLevel());
  EXPECT_FALSE(IncomeButton().CanBeUpgraded());
  EXPECT_EQ(Price(IncomeButton()).GetText(), "MAX");
  ExpectOff(IncomeButton());
}

TEST_F(UpgradeButtonTest, AFailedClickLeavesTheButtonOffUntilTheNextRefresh) {
  BuildShown(300);
  data.SetCurrencyAmount(299);  // coins changed behind the button's back
  // The button is still on from the refresh at 300 coins, so the click gets through. The purchase
  // checks the coins again, refuses at 299 and leaves the button off.
  Click(LogButton());
  EXPECT_EQ(data.LogUpgradeLevel(), 1);
  EXPECT_TRUE(logUpgrades.empty());
  ExpectOff(LogButton());
  data.SetCurrencyAmount(300);
  Click(LogButton());
  EXPECT_EQ(data.LogUpgradeLevel(), 1) << "still off";
  LogButton().UpdateButtonState();
  ExpectOn(LogButton());
}

TEST_F(UpgradeButtonTest, ShowingThePanelRefreshesTheButtonsForTheCoinsEarnedMeanwhile) {
  BuildShown(0);
  UpgradePanel::Toggle(false);
  data.SetCurrencyAmount(400);  // a level was won while the buttons were hidden
  // Showing the panel is itself a refresh: 400 coins now cover the 300 that either button asks
  // for.
  UpgradePanel::Toggle(true);
  ExpectOn(LogButton());
  ExpectOn(IncomeButton());
}

TEST_F(UpgradeButtonTest, ADisabledControllerNoLongerBuysButOtherListenersStay) {
  BuildShown(1000);
  int otherClicks = 0;
  const engine::EventToken other = Control(LogButton()).OnClick.Subscribe([&] { ++otherClicks; });
  panel.Controller->SetEnabled(false);
  // Disabling the controller removes its own click handler and leaves the control working, so the
  // other listener still counts this click.
  Click(LogButton());
  EXPECT_EQ(otherClicks, 1);
  EXPECT_EQ(data.CurrencyAmount(), 1000);
  panel.Controller->SetEnabled(true);
  panel.Controller->SetEnabled(false);
  // If enabling added a handler without the old one being removed, one click would buy twice and
  // leave 1000 - 300 - 360 = 340 coins.
  panel.Controller->SetEnabled(true);
  Click(LogButton());
  EXPECT_EQ(data.CurrencyAmount(), 700) << "one purchase per click after repeated enables";
  EXPECT_EQ(logUpgrades, std::vector<int>{2});
  // The handler refers to a local counter, so it must be gone before the test body ends.
  Control(LogButton()).OnClick.Unsubscribe(other);
}

TEST_F(UpgradeButtonTest, PurchasesAreSavedToTheDevice) {
  BuildShown(300);
  Click(LogButton());
  Velmora::Plugins::VelStats::PlayerStats::SaveDirtyStats();
  // Reads the store rather than the player data, so this shows that the values were written out.
  EXPECT_EQ(obscured->GetInt("LogUpgradeLevel"), 2);
  EXPECT_EQ(obscured->GetInt("CurrencyAmount"), 0);
}

}  // namespace
