// One short session, end to end, as the game drives the framework: the
// loading panel, the change to the in-game panel, a popup that the player
// closes with a real pointer click through the event system, and the back
// key returning to the main menu.

#include <gtest/gtest.h>

#include <glm/vec2.hpp>

#include "NavigationFixture.h"
#include "TestViews.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"
#include "navigation/CommonContentTypes.h"
#include "runtime/CoroutineController.h"

namespace quendra::test {
namespace {

using ZelkorNavigation::CommonContentTypes;
using ZelkorNavigation::Nav;

class NavigationScenarioTest : public NavigationTest {
 protected:
  NavigationScenarioTest() {
    w.World().AddSystem<engine::EventSystem>();
    w.World().AddSystem<engine::UiSystem>();
  }
  void Click(glm::vec2 screenPoint) {
    auto* input = w.World().GetSystem<engine::Input>();
    input->InjectMouseButton(0, true, screenPoint);
    w.Step();
    input->InjectMouseButton(0, false, screenPoint);
    w.Step();
  }
  glm::vec2 ScreenCentre() {
    const auto& app = w.World().GetApplication();
    return {static_cast<float>(app.ScreenWidth()) * 0.5F, static_cast<float>(app.ScreenHeight()) * 0.5F};
  }
};

TEST_F(NavigationScenarioTest, AShortSession) {
  AddPanel<TestPanel>("LoadingPanel");
  AddPanel<OtherTestPanel>("InGamePanel");
  AddPanel<ThirdTestPanel>(CommonContentTypes::MainMenuPanel);
  auto& update = AddPopup<TestPopup>(CommonContentTypes::UpdateRequiredPopup);
  AddCloseButton(update);
  EventRecorder recorder;
  recorder.ListenToLine(*popups, "popups");

  Nav::Panel()->Open("LoadingPanel");
  w.Seconds(1.0F);
  Nav::Panel()->ChangePanel("InGamePanel");
  w.Seconds(0.1F);
  EXPECT_TRUE(panels->CompareActiveContentType("InGamePanel"));

  Nav::Popup()->Register(CommonContentTypes::UpdateRequiredPopup);
  EXPECT_TRUE(ZelkorCoroutine::CoroutineController::IsCoroutineRunning("PopupManagerOpenFromQueue"))
      << "the look-for-next routine runs under its one generated key";
  w.Seconds(0.5F);
  ASSERT_TRUE(popups->CompareActiveContentType(CommonContentTypes::UpdateRequiredPopup));

  Click(ScreenCentre());  // on the close button, drawn over the middle of the screen
  w.Seconds(0.5F);
  EXPECT_EQ(popups->ActiveView(), nullptr);
  EXPECT_EQ(recorder.CountOf("popups.AllPopupsClosed"), 1);
  EXPECT_FALSE(ZelkorCoroutine::CoroutineController::IsCoroutineRunning("PopupManagerOpenFromQueue"));

  Nav::HandleEscapeButton();
  w.Seconds(0.1F);
  EXPECT_TRUE(panels->CompareActiveContentType(CommonContentTypes::MainMenuPanel));
  EXPECT_FALSE(w.World().GetApplication().QuitRequested());
}

}  // namespace
}  // namespace quendra::test
