// The back key: close a closable popup, go back to the main menu panel,
// quit on a second press there within one second.

#include <gtest/gtest.h>

#include <chrono>

#include "NavigationFixture.h"
#include "TestViews.h"
#include "engine/input/Input.h"
#include "navigation/BackButtonListener.h"
#include "navigation/Nav.h"

namespace quendra::test {
namespace {

using ZelkorNavigation::Nav;

// Defines two panels on top of the base fixture, with MainMenuPanel as the one the back key
// returns to.
class BackKeyTest : public NavigationTest {
 protected:
  BackKeyTest() {
    AddPanel<TestPanel>("MainMenuPanel");
    AddPanel<OtherTestPanel>("InGamePanel");
  }
  bool QuitRequested() { return w.World().GetApplication().QuitRequested(); }
};

// Each case runs in a world of its own: quitting cannot be undone.
TEST(BackKey, TwoPressesOnTheMainMenuQuitOnlyWithinOneSecond) {
  struct Case {
    int millisecondsApart;
    bool quits;
  };
  // The limit is exclusive: presses 999 ms apart quit, presses exactly 1000 ms apart do not.
  for (const Case c : {Case{999, true}, Case{1000, false}}) {
    SCOPED_TRACE(c.millisecondsApart);
    TestWorld world;
    // Far from any earlier press, which the back key remembers process-wide.
    ZelkorNavigation::NavigationClock::TimePoint now{
        std::chrono::sys_days{std::chrono::year{2100} / std::chrono::January / 1}};
    // Adding 999 or 1000 hours puts the two rounds an hour apart, so the last press of the first
    // round cannot pair with the first press of the second.
    now += std::chrono::hours(c.millisecondsApart);
    // The source holds a reference to the local now, so it has to be cleared at the end of the
    // round, before now goes out of scope.
    ZelkorNavigation::NavigationClock::SetSource([&now] { return now; });
    // Nav has to exist before the static Nav::Panel() is used below.
    world.Scene().CreateGameObject("Navigation").AddComponent<Nav>();
    auto& menu = world.Scene().CreateGameObject("Menu").AddComponent<TestPanel>();
    Nav::Panel()->AddDefinition("MainMenuPanel", menu);
    Nav::Panel()->Open("MainMenuPanel");

    Nav::HandleEscapeButton();
    EXPECT_FALSE(world.World().GetApplication().QuitRequested());
    now += std::chrono::milliseconds(c.millisecondsApart);
    Nav::HandleEscapeButton();
    EXPECT_EQ(world.World().GetApplication().QuitRequested(), c.quits);
    ZelkorNavigation::NavigationClock::SetSource({});
  }
}

TEST_F(BackKeyTest, OnAnotherPanelItClosesThePopupAndChangesThePanelInOnePress) {
  auto& popup = AddPopup<TestPopup>("Settings");
  // The close button is what makes the popup closable by the back key; the next test leaves it out
  // and the popup stays.
  AddCloseButton(popup);
  panels->Open("InGamePanel");
  popups->Register("Settings");
  w.Seconds(0.5F);
  ASSERT_EQ(popups->ActiveView(), &popup);

  Nav::HandleEscapeButton();
  w.Seconds(0.5F);
  EXPECT_EQ(popups->ActiveView(), nullptr);
  EXPECT_TRUE(panels->CompareActiveContentType("MainMenuPanel"));
  EXPECT_FALSE(QuitRequested());
}

TEST_F(BackKeyTest, PopupWithoutCloseButtonStaysOpen) {
  AddPopup<TestPopup>("Blocking");
  panels->Open("MainMenuPanel");
  popups->Register("Blocking");
  w.Seconds(0.5F);
  Nav::HandleEscapeButton();
  w.Seconds(0.5F);
  EXPECT_TRUE(popups->CompareActiveContentType("Blocking"));
}

TEST_F(BackKeyTest, EscapeKeyAndThePlatformBackActionBothReachTheHandler) {
  nav->GetGameObject().AddComponent<ZelkorNavigation::BackButtonListener>();
  panels->Open("InGamePanel");
  auto* input = w.World().GetSystem<engine::Input>();
  // The key is held for one step so that a frame sees it go down, then released.
  input->InjectKey(engine::KeyCode::Escape, true);
  w.Step();
  input->InjectKey(engine::KeyCode::Escape, false);
  w.Seconds(0.1F);
  EXPECT_TRUE(panels->CompareActiveContentType("MainMenuPanel"));

  // The platform action is called directly, without the input system. The panel is already the
  // main menu by now, so these two presses count towards quitting instead of changing the panel.
  ZelkorNavigation::BackButtonListener::OnBackAction();
  w.Seconds(0.5F);  // 0.5 s later: the second press quits
  ZelkorNavigation::BackButtonListener::OnBackAction();
  EXPECT_TRUE(QuitRequested());
}

TEST_F(BackKeyTest, WithoutAMainMenuPanelTheActivePanelStays) {
  // Takes away the definition that the fixture constructor added, leaving the back key no panel to
  // return to.
  ASSERT_TRUE(panels->Variations.At("Default").Remove("MainMenuPanel"));
  panels->Open("InGamePanel");
  Nav::HandleEscapeButton();
  w.Seconds(0.5F);
  EXPECT_TRUE(panels->CompareActiveContentType("InGamePanel"));
  EXPECT_TRUE(Logged("MainMenuPanel is not defined; the back key keeps the active panel."));
}

}  // namespace
}  // namespace quendra::test
