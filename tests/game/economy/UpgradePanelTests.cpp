/*
 * Checks how class-wide show and hide requests reach the panel's two buttons before, during and
 * after a panel's life. Requests go through the static Toggle: with a panel present they act at
 * once, without one they are held until Build creates the next. The fixture supplies the building,
 * the clicks, the balance and the recorded upgrades that the checks read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EconomyFixture.h"

namespace {

using quendra::test::EconomyFixture;

class UpgradePanelTest : public EconomyFixture {
 protected:
  // Takes the log button's state as the answer and fails the test if the income button differs, so
  // one call checks both.
  bool Shown() {
    const bool log = LogButton().GetGameObject().ActiveSelf();
    EXPECT_EQ(IncomeButton().GetGameObject().ActiveSelf(), log) << "both buttons move together";
    return log;
  }
};

TEST_F(UpgradePanelTest, TheButtonsStartHiddenAndFollowToggle) {
  EXPECT_FALSE(UpgradePanel::IsInitialized());
  Build(0);
  EXPECT_TRUE(UpgradePanel::IsInitialized());
  EXPECT_FALSE(Shown());
  UpgradePanel::Toggle(true);
  EXPECT_TRUE(Shown());
  UpgradePanel::Toggle(false);
  EXPECT_FALSE(Shown());
}

struct EarlyRequestCase {
  const char* name;
  std::vector<bool> requests;  // made before the panel exists, in this order
  bool shown;
};

// The level may ask before the panel exists; the requests run in order once it starts.
TEST_F(UpgradePanelTest, RequestsMadeBeforeThePanelExistsRunWhenItStarts) {
  const EarlyRequestCase cases[] = {
      {"none", {}, false},
      {"show", {true}, true},
      {"show then hide", {true, false}, false},
      {"hide then show", {false, true}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case's panel must be gone first, or the requests would act on it at once
    // instead of being held; the first case has none to destroy.
    if (panel.Canvas != nullptr) {
      w.Scene().Destroy(*panel.Canvas);
      w.Step();
    }
    ASSERT_FALSE(UpgradePanel::IsInitialized());
    for (const bool request : c.requests) UpgradePanel::Toggle(request);
    Build(0);
    EXPECT_EQ(Shown(), c.shown);
    // Held-back requests run once: a later show and hide act normally.
    UpgradePanel::Toggle(!c.shown);
    EXPECT_EQ(Shown(), !c.shown);
  }
}

TEST_F(UpgradePanelTest, ADestroyedPanelHoldsRequestsForTheNextOne) {
  Build(0);
  UpgradePanelFactory::Objects first = panel;
  w.Scene().Destroy(*first.Canvas);
  w.Step();
  EXPECT_FALSE(UpgradePanel::IsInitialized());
  UpgradePanel::Toggle(true);  // must not reach the destroyed panel
  Build(0);
  EXPECT_TRUE(Shown());
}

TEST_F(UpgradePanelTest, AShownButtonBuysWhileAHiddenOneCannotBeClicked) {
  Build(1000);
  Click(LogButton());
  EXPECT_EQ(data.CurrencyAmount(), 1000) << "hidden buttons do not take clicks";
  UpgradePanel::Toggle(true);
  Click(LogButton());
  EXPECT_EQ(data.CurrencyAmount(), 700);
  EXPECT_EQ(logUpgrades, std::vector<int>{2});
}

TEST_F(UpgradePanelTest, APanelWithoutControllerIsReportedAndIgnoresToggles) {
  auto& obj = w.Scene().CreateGameObject("LonePanel");
  obj.AddComponent<UpgradePanel>();
  // The error is logged as the component is added, with no step in between.
  EXPECT_TRUE(w.Log().Contains(engine::LogChannel::Error, "has no UpgradeController"));
  UpgradePanel::Toggle(true);
  EXPECT_TRUE(UpgradePanel::IsInitialized());
}

}  // namespace
