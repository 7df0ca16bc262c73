// Panels change one after another; overlays scale in and out with a close
// button that works only while they are fully open.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NavigationFixture.h"
#include "TestViews.h"
#include "navigation/Models/LoadingOverlayParams.h"
#include "navigation/Models/OverlayParams.h"

namespace quendra::test {
namespace {

using ZelkorNavigation::Models::OverlayParams;
using Lines = std::vector<std::string>;

// Both panels are defined but inactive, and no panel is open when a test starts. They have
// different view classes because each view class serves one content type.
class PanelTest : public NavigationTest {
 protected:
  PanelTest() : loading(AddPanel<TestPanel>("LoadingPanel")), game(AddPanel<OtherTestPanel>("InGamePanel")) {}
  TestPanel& loading;
  OtherTestPanel& game;
};

// No world step lies between the call and the checks, so with nothing to close first the panel
// must be active by the time ChangePanel returns.
TEST_F(PanelTest, ChangePanelWithNoActivePanelOpensWithinTheCall) {
  panels->ChangePanel("LoadingPanel");
  EXPECT_EQ(panels->ActiveView(), &loading);
  EXPECT_TRUE(loading.GetGameObject().ActiveSelf());
}

TEST_F(PanelTest, ChangePanelToTheActivePanelDoesNothing) {
  panels->Open("LoadingPanel");
  // The recorder joins after Open, so an empty list means the change itself raised nothing: the
  // panel was neither closed nor opened again.
  EventRecorder recorder;
  recorder.Listen(*panels, "panels");
  recorder.Listen(loading, "loading");
  panels->ChangePanel("LoadingPanel");
  w.Seconds(0.5F);
  EXPECT_TRUE(recorder.Lines().empty());
  EXPECT_EQ(panels->ActiveView(), &loading);
  EXPECT_TRUE(loading.GetGameObject().ActiveSelf());
}

// The old panel closes inside the call, while the new one opens after a fixed step, which leaves a
// gap with no active panel. Code that reads ActiveView right after ChangePanel has to expect null.
TEST_F(PanelTest, ChangePanelOpensTheNextPanelOneFixedStepAfterTheOldOneClosed) {
  panels->Open("LoadingPanel");
  EventRecorder recorder;
  recorder.Listen(*panels, "panels");
  panels->ChangePanel("InGamePanel");
  EXPECT_EQ(recorder.Lines(), (Lines{"panels.Closing:LoadingPanel", "panels.Closed:LoadingPanel"}));
  EXPECT_EQ(panels->PreviousPanelView(), &loading);
  EXPECT_FALSE(loading.GetGameObject().ActiveSelf());
  w.Step();  // 1/60 s: less than the 0.02 s fixed step
  EXPECT_EQ(panels->ActiveView(), nullptr);
  // Two frames make about 0.033 s, which is past the 0.02 s fixed step, so the next panel opens
  // during this one.
  w.Step();
  EXPECT_EQ(panels->ActiveView(), &game);
  EXPECT_EQ(recorder.Lines(), (Lines{"panels.Closing:LoadingPanel", "panels.Closed:LoadingPanel",
                                     "panels.Opening:InGamePanel", "panels.ActiveViewChanged:InGamePanel"}));
}

// A refused Open returns null, logs an error and leaves the active panel as it was. Only
// ChangePanel replaces a panel that is open.
TEST_F(PanelTest, OpenWhileAPanelIsActiveIsRefused) {
  panels->Open("LoadingPanel");
  EXPECT_EQ(panels->Open("InGamePanel"), nullptr);
  EXPECT_TRUE(w.Log().Contains(engine::LogChannel::Error,
                               "[PanelManager] : LoadingPanel is ALREADY opened. Close it or use ChangePanel"));
  EXPECT_EQ(panels->ActiveView(), &loading);
}

TEST_F(PanelTest, PanelsNeverReportOpenedSoTheirOpenCallbackIsNotCalled) {
  auto params = std::make_shared<ZelkorNavigation::Models::PanelParams>("LoadingPanel");
  bool opened = false;
  bool closed = false;
  params->OpenCallback = [&] { opened = true; };
  params->CloseCallback = [&](bool) { closed = true; };
  panels->Open(params);
  // Half a second gives a late opening report time to arrive before the test concludes that there
  // is none.
  w.Seconds(0.5F);
  EXPECT_FALSE(opened);
  // Parameters hands back the very object passed to Open, while GetParameters returns a different
  // one, so changing the latter does not touch the caller's request.
  EXPECT_EQ(loading.Parameters(), params);
  EXPECT_NE(loading.GetParameters(), params) << "a copy";
  panels->Close();
  EXPECT_TRUE(closed);
}

TEST_F(PanelTest, GetPanelViewOfAnUndefinedTypeIsAnError) {
  EXPECT_EQ(panels->GetPanelView("InGamePanel"), &game);
  EXPECT_EQ(panels->GetPanelView("GameOverPanel"), nullptr);
  EXPECT_TRUE(w.Log().Contains(engine::LogChannel::Error,
                               "[PanelManager] : Content type GameOverPanel is not defined as a panel!"));
}

class OverlayTest : public NavigationTest {
 protected:
  // The button is made in the constructor body because it becomes a child of notice, which has to
  // exist first.
  OverlayTest() : notice(AddOverlay<TestOverlay>("NoInternetOverlay")) { closeButton = &AddCloseButton(notice); }
  TestOverlay& notice;
  engine::Button* closeButton = nullptr;
};

// Without animation the overlay reports Opened inside the call at full scale. With animation it
// starts at scale 0.3 and reports between 0.25 s and 0.35 s, so the two waits stand on either side
// of the end of the scale-in.
TEST_F(OverlayTest, OpenedTimingWithAndWithoutAnimation) {
  struct Case {
    bool animation;
    bool openedWithinCall;
    bool openedAfter250ms;
    bool openedAfter350ms;
  };
  for (const Case c : {Case{false, true, true, true}, Case{true, false, false, true}}) {
    SCOPED_TRACE(c.animation ? "animated" : "not animated");
    int opened = 0;
    const auto token = overlays->Opened.Subscribe([&](const std::string&) { ++opened; });
    overlays->Open(std::make_shared<OverlayParams>("NoInternetOverlay", false, true, c.animation));
    EXPECT_EQ(opened == 1, c.openedWithinCall);
    EXPECT_FLOAT_EQ(notice.GetTransform().LocalScale().x, c.animation ? 0.3F : 1.0F);
    w.Seconds(0.25F);
    EXPECT_EQ(opened == 1, c.openedAfter250ms);
    w.Seconds(0.1F);
    EXPECT_EQ(opened == 1, c.openedAfter350ms);
    EXPECT_FLOAT_EQ(notice.GetTransform().LocalScale().x, 1.0F);
    // The handler holds a reference to this round's counter, so it has to go before the counter
    // leaves scope.
    overlays->Opened.Unsubscribe(token);
    overlays->Close();
    // The scale-out has to end here, or the next case would start with an overlay still active.
    w.Seconds(0.5F);
    ASSERT_EQ(overlays->ActiveView(), nullptr);
  }
}

TEST_F(OverlayTest, CloseButtonIsHiddenDuringTheScaleIn) {
  overlays->Open("NoInternetOverlay");
  w.Seconds(0.1F);
  EXPECT_FALSE(closeButton->GetGameObject().ActiveSelf());
  // The press is tried both ways, through the button's own event and through the view's handler,
  // because hiding the button alone would not stop a direct call.
  closeButton->Click();
  notice.CloseButtonClicked();
  w.Seconds(0.1F);
  EXPECT_EQ(overlays->ActiveView(), &notice) << "a press during the scale-in does nothing";

  // The waits now add up to 0.4 s, past the end of the scale-in, so the button is back and works.
  w.Seconds(0.2F);
  ASSERT_TRUE(closeButton->GetGameObject().ActiveSelf());
  closeButton->Click();
  EXPECT_FALSE(closeButton->GetGameObject().ActiveSelf()) << "hidden again for the scale-out";
  w.Seconds(0.3F);
  EXPECT_EQ(overlays->ActiveView(), nullptr);
  EXPECT_EQ(overlays->PreviousOverlayView(), &notice);
  // The close also removes the click handler, so a hidden overlay leaves nothing subscribed to its
  // button.
  EXPECT_EQ(closeButton->OnClick.Count(), 0U);
}

// There is no step between the rounds, so Open must add the handler and Close must remove it
// within their own calls. A handler left behind would raise the count to 2 in the second round.
TEST_F(OverlayTest, RepeatedOpensKeepOneClickHandler) {
  for (int round = 0; round < 3; ++round) {
    overlays->Open(std::make_shared<OverlayParams>("NoInternetOverlay", false, true, false));
    EXPECT_EQ(closeButton->OnClick.Count(), 1U);
    overlays->Close();
  }
  EXPECT_EQ(closeButton->OnClick.Count(), 0U);
}

TEST_F(OverlayTest, ClosingDuringTheScaleInNeverReportsTheOpening) {
  EventRecorder recorder;
  recorder.Listen(*overlays, "overlays");
  overlays->Open("NoInternetOverlay");
  w.Seconds(0.1F);
  overlays->Close();
  // One second is far longer than the scale-in, so an opening that was still running in the
  // background would have reported by now.
  w.Seconds(1.0F);
  EXPECT_EQ(recorder.CountOf("overlays.Opened:NoInternetOverlay"), 0);
  EXPECT_EQ(recorder.CountOf("overlays.Closed:NoInternetOverlay"), 1);
  EXPECT_FALSE(Logged("ActiveView is NULL!"));
  EXPECT_FALSE(notice.GetGameObject().ActiveSelf());
}

TEST_F(OverlayTest, StringFormRefusesWhileActiveAndParameterFormReplaces) {
  auto& loading = AddOverlay<OtherTestOverlay>("LoadingOverlay");
  overlays->Open("NoInternetOverlay");
  EXPECT_EQ(overlays->Open("LoadingOverlay"), nullptr);
  EXPECT_TRUE(w.Log().Contains(
      engine::LogChannel::Error,
      "[OverlayManager] : Can NOT open LoadingOverlay overlay because NoInternetOverlay is ALREADY active!"));
  EXPECT_EQ(overlays->ActiveView(), &notice);

  // The request names no content type, yet the LoadingOverlay view opens, so this parameter class
  // supplies the type itself.
  EXPECT_EQ(overlays->Open(std::make_shared<ZelkorNavigation::Models::LoadingOverlayParams>(false)), &loading);
  EXPECT_EQ(overlays->ActiveView(), &loading);
  // The replaced overlay's own close no longer speaks for the manager.
  notice.CloseOverlay();
  // The wait gives the replaced overlay's close time to finish, which must not clear the new
  // active view.
  w.Seconds(0.5F);
  EXPECT_EQ(overlays->ActiveView(), &loading);
}

TEST_F(OverlayTest, CloseButtonClickedWithNothingActiveIsAnError) {
  overlays->CloseButtonClicked();
  EXPECT_TRUE(w.Log().Contains(engine::LogChannel::Error, "[OverlayManager] : ActivePopupView is NULL!"));
}

}  // namespace
}  // namespace quendra::test
