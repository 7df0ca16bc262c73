/*
 * Taps through the upgrade panel on a 1125 by 2436 screen, with pointer input injected instead of
 * buttons called directly. The test class adds the input, event and UI systems and sizes the
 * screen before the test body builds the panel. One test runs as a single story, so its later
 * balances and levels depend on the taps before them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EconomyFixture.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace {

using quendra::test::EconomyFixture;

// The panel as the game builds it, on a phone-shaped screen, tapped with the pointer.
class UpgradePanelScenarioTest : public EconomyFixture {
 protected:
  static constexpr glm::vec2 kScreen{1125.0F, 2436.0F};

  UpgradePanelScenarioTest()
      : input(w.World().AddSystem<engine::Input>()),
        events(w.World().AddSystem<engine::EventSystem>()),
        ui(w.World().AddSystem<engine::UiSystem>()) {
    w.World().GetApplication().SetScreenSize(static_cast<int>(kScreen.x), static_cast<int>(kScreen.y));
  }

  static engine::Rect ScreenRect(const engine::Component& c) {
    return Need(c.GetComponent<engine::RectTransform>(), "rect").ScreenRect();
  }
  // Steps the world after the press and again after the release, so the two fall in separate
  // frames.
  void Tap(glm::vec2 p) {
    input.InjectMouseButton(0, true, p);
    w.Step();
    input.InjectMouseButton(0, false, p);
    w.Step();
  }

  engine::Input& input;
  engine::EventSystem& events;
  engine::UiSystem& ui;
};

TEST_F(UpgradePanelScenarioTest, TwoButtonsSideBySideNearTheBottomBuyOnTap) {
  Build(700);
  UpgradePanel::Toggle(true);
  w.Step();

  const engine::Rect log = ScreenRect(LogButton());
  const engine::Rect income = ScreenRect(IncomeButton());
  EXPECT_LT(log.Max().x, income.Min().x) << "log-count on the left, income on the right, apart";
  EXPECT_FLOAT_EQ(log.Y, income.Y);
  EXPECT_GT(log.Min().x, 0.0F);
  EXPECT_LT(income.Max().x, kScreen.x);
  EXPECT_GT(log.Min().y, 0.0F);
  EXPECT_LT(log.Max().y, kScreen.y * 0.25F) << "in the lower quarter of the screen";
  EXPECT_TRUE(log.Contains(Need(CoinIcon(LogButton()).GetComponent<engine::RectTransform>(), "coin rect").ScreenRect().Center()));

  Tap(log.Center());
  EXPECT_EQ(data.LogUpgradeLevel(), 2);
  EXPECT_EQ(data.CurrencyAmount(), 400);
  // The two purchases take 300 each: 700 falls to 400, then to 100.
  Tap(income.Center());
  EXPECT_EQ(data.IncomeUpgradeLevel(), 2);
  EXPECT_EQ(data.CurrencyAmount(), 100);
  EXPECT_EQ(logUpgrades, std::vector<int>{2});
  EXPECT_EQ(incomeUpgrades, 1);

  Tap(log.Center());
  EXPECT_EQ(data.LogUpgradeLevel(), 2) << "100 coins buy nothing";

  UpgradePanel::Toggle(false);
  w.Step();
  // With 5000 coins a shortage can no longer explain a tap that buys nothing.
  data.SetCurrencyAmount(5000);
  Tap(log.Center());
  EXPECT_EQ(data.LogUpgradeLevel(), 2) << "hidden after the first touch of the run";
}

}  // namespace
