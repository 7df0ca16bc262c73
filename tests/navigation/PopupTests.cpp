// The popup manager's waiting line: order, holds, force-show, restore and
// the moment it reports that every popup has gone.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "NavigationFixture.h"
#include "TestViews.h"
#include "navigation/Models/PopupParams.h"

namespace quendra::test {
namespace {

using ZelkorNavigation::Models::NavigationType;
using ZelkorNavigation::Models::PopupParams;
using Lines = std::vector<std::string>;

// A game panel is already open when each test starts, because black lists are looked up by the
// active panel. The popups are distinct NumberedPopup classes, since one view class cannot serve
// two content types.
class PopupTest : public NavigationTest {
 protected:
  PopupTest() {
    AddPopup<NumberedPopup<0>>("Shown");
    AddPopup<NumberedPopup<1>>("A");
    AddPopup<NumberedPopup<2>>("B");
    AddPopup<NumberedPopup<3>>("C");
    AddPanel<TestPanel>("Game");
    AddPanel<OtherTestPanel>("Menu");
    AddPanel<ThirdTestPanel>("Shop");
    panels->Open("Game");
    recorder.Listen(*popups, "popups");
    recorder.ListenToLine(*popups, "popups");
  }

  // Gives an empty string when no popup is active, so tests can compare it without a null check.
  std::string ActiveType() {
    const ZelkorNavigation::ContentBase* view = popups->ActiveView();
    return view != nullptr ? view->ContentType : "";
  }
  /// Content types in the order their popups started opening.
  Lines OpenedOrder() const {
    Lines out;
    const std::string prefix = "popups.Opening:";
    for (const auto& line : recorder.Lines()) {
      // Searching backwards from position 0 can match only at the start of the line, so this is a
      // prefix test: "popups.Opening:A" gives "A".
      if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
    }
    return out;
  }
  // Half a second is enough for the popup to open fully. A failed ASSERT leaves only this helper,
  // and the calling test goes on.
  void ShowFirst(const std::string& type) {
    popups->Register(type);
    w.Seconds(0.5F);
    ASSERT_EQ(ActiveType(), type);
  }
  // The wait covers both the scale-out and the start of the next waiting popup, so ActiveType
  // afterwards names the successor, or is empty if none could open.
  void CloseAndSettle() {
    popups->Close();
    w.Seconds(0.5F);
  }
  void BlackList(const std::string& panel, Lines popupTypes) {
    ZelkorNavigation::PanelBlackListDictionary blackList;
    blackList.Set(panel, ZelkorNavigation::ListContainer{std::move(popupTypes)});
    popups->SetPanelBlackListDictionary(std::move(blackList));
  }

  // As a member of the derived fixture it is destroyed before the base, so the managers it listens
  // to still exist at that point.
  EventRecorder recorder;
};

// With Shown open the line becomes C, A, B: the stacked C goes to the front although it came last.
// Each close lets the next one open, so three closes bring up C, A and B, and a fourth empties the
// line.
TEST_F(PopupTest, StackedRequestsComeBeforeQueuedOnesWhichKeepArrivalOrder) {
  ShowFirst("Shown");
  popups->Register("A", NavigationType::Queue);
  popups->Register("B", NavigationType::Queue);
  popups->Register("C", NavigationType::Stack);
  w.Seconds(0.5F);
  EXPECT_EQ(ActiveType(), "Shown");
  for (int i = 0; i < 3; ++i) CloseAndSettle();
  EXPECT_EQ(OpenedOrder(), (Lines{"Shown", "C", "A", "B"}));
  CloseAndSettle();
  EXPECT_TRUE(popups->IsQueueStackEmpty());
  EXPECT_EQ(ActiveType(), "");
}

TEST_F(PopupTest, RegisteringANoDuplicateTypeThatIsShownOrWaitingIsDropped) {
  popups->SetNoDuplicateList(ZelkorNavigation::ListContainer{{"A", "C"}});
  ShowFirst("A");
  popups->Register("A");
  EXPECT_TRUE(w.Log().Contains(engine::LogChannel::Error,
                               "[PopupManager] : Same content with type A exists in queue. Discarding..."));
  // A is on screen rather than waiting, so the check for duplicates has to look at the active
  // popup as well as at the line.
  EXPECT_FALSE(popups->ExistsInQueue("A"));

  popups->Register("C", NavigationType::Queue);
  // The log is emptied so that only the second request for C can have written the message checked
  // next.
  w.Log().Clear();
  popups->Register("C", NavigationType::Queue);
  EXPECT_TRUE(Logged("Same content with type C exists in queue. Discarding..."));
  popups->Register("B", NavigationType::Queue);
  popups->Register("B", NavigationType::Queue);
  int waitingB = 0;
  for (const auto& entry : popups->WaitingLine()) waitingB += entry.Params->ContentType == "B" ? 1 : 0;
  EXPECT_EQ(waitingB, 2) << "types not listed may repeat";
  // The event is raised for accepted requests only. The repeated A and the repeated C add nothing
  // to the count.
  EXPECT_EQ(recorder.CountOf("popups.IncomingPopupScreen"), 4) << "A, C, B, B accepted";
}

// A is barred on Game and Shop, C only on Game, and Menu has no entry, so each panel change frees
// a different popup.
TEST_F(PopupTest, BlacklistedRequestWaitsUntilAPanelChangeThatAllowsIt) {
  ZelkorNavigation::PanelBlackListDictionary blackList;
  blackList.Set("Game", ZelkorNavigation::ListContainer{{"A", "C"}});
  blackList.Set("Shop", ZelkorNavigation::ListContainer{{"A"}});
  popups->SetPanelBlackListDictionary(blackList);

  auto params = std::make_shared<PopupParams>("A", NavigationType::Queue);
  popups->Register(params);
  EXPECT_EQ(params->NavigationType, NavigationType::Stack) << "the caller's request becomes a stacked one";
  w.Seconds(3.0F);
  EXPECT_EQ(ActiveType(), "");
  EXPECT_EQ(panels->Opening.Count(), 1U) << "waits for the next panel, without polling";
  popups->Register("C", NavigationType::Queue);  // restarts the look, which meets a hold again
  w.Seconds(0.5F);
  EXPECT_EQ(ActiveType(), "");
  // The second hold must reuse the existing subscription. A count of 2 would mean that one panel
  // opening starts the look twice.
  EXPECT_EQ(panels->Opening.Count(), 1U);

  panels->ChangePanel("Shop");
  w.Seconds(1.0F);
  // A still waits at this point, so a held request does not block another one that the panel
  // allows.
  EXPECT_EQ(ActiveType(), "C") << "C is allowed on the new panel";
  CloseAndSettle();
  EXPECT_EQ(ActiveType(), "") << "the new panel blacklists A too";
  panels->ChangePanel("Menu");
  w.Seconds(0.5F);
  EXPECT_EQ(ActiveType(), "A");
  // Nothing is held any more, so the subscription to the panel manager has been dropped.
  EXPECT_EQ(panels->Opening.Count(), 0U);
}

// The last argument is the force-show flag, which lets the request pass the black list of the open
// panel.
TEST_F(PopupTest, ForceShowOpensEvenWhenBlacklisted) {
  BlackList("Game", {"A"});
  popups->Register(std::make_shared<PopupParams>("A", NavigationType::Queue, true));
  w.Frames(2);
  EXPECT_EQ(ActiveType(), "A");
}

// B itself is on no list. It is held because the popup on screen is barred on the new panel, and
// closing that popup releases B without another panel change.
TEST_F(PopupTest, ActivePopupBlacklistedForTheNewPanelHoldsTheLine) {
  ShowFirst("A");
  BlackList("Menu", {"A"});
  panels->ChangePanel("Menu");
  w.Seconds(0.5F);
  auto params = std::make_shared<PopupParams>("B", NavigationType::Queue);
  popups->Register(params);
  EXPECT_EQ(params->NavigationType, NavigationType::Stack);
  w.Seconds(0.5F);
  EXPECT_EQ(panels->Opening.Count(), 1U);
  CloseAndSettle();
  EXPECT_EQ(ActiveType(), "B") << "once A is gone the line moves on";
}

// A is defined but has not been shown, and Unknown has no definition at all. Both are refused with
// false, and the waiting line keeps its single entry.
TEST_F(PopupTest, RestoreOfAPopupThatNeverOpenedIsRefused) {
  ShowFirst("Shown");
  popups->Register("B", NavigationType::Queue);
  EXPECT_FALSE(popups->Restore("A"));
  EXPECT_FALSE(popups->Restore("Unknown"));
  EXPECT_TRUE(
      w.Log().Contains(engine::LogChannel::Error,
                       "[PopupManager] : ATTEMPTED TO RESTORE A POPUP NEVER OPENED BEFORE! THIS IS NOT ALLOWED!"));
  EXPECT_EQ(popups->WaitingLine().Count(), 1U);
  EXPECT_TRUE(popups->ExistsInQueue("B"));
  EXPECT_EQ(ActiveType(), "Shown");
}

TEST_F(PopupTest, RestoredPopupKeepsTheParametersAndCallbacksOfItsEarlierOpen) {
  Lines calls;
  auto params = std::make_shared<PopupParams>("A", NavigationType::Queue);
  params->OpenCallback = [&] { calls.push_back("open"); };
  params->CloseCallback = [&](bool) { calls.push_back("close"); };
  popups->Register(params);
  w.Seconds(0.5F);
  CloseAndSettle();

  ShowFirst("Shown");
  // B is stacked, the front place for a normal request, so that the restore of A has to pass even
  // that.
  popups->Register("B", NavigationType::Stack);
  EXPECT_TRUE(popups->Restore("A", std::string("args")));
  CloseAndSettle();
  EXPECT_EQ(ActiveType(), "A") << "a restore goes before everything that waits";
  EXPECT_EQ(popups->ActiveParams(), params);
  w.Seconds(0.5F);  // let it finish opening
  CloseAndSettle();
  // Both callbacks run once for each showing, so the restored popup reports through the caller's
  // first request and no new callbacks are needed.
  EXPECT_EQ(calls, (Lines{"open", "close", "open", "close"}));
  EXPECT_EQ(ActiveType(), "B");
}

TEST_F(PopupTest, AllPopupsClosedComesAFixedStepAFrameAndAnEndOfFrameAfterTheLastClose) {
  ShowFirst("A");
  recorder.Clear();
  popups->CloseNow();
  EXPECT_EQ(recorder.Lines(), (Lines{"popups.Closing:A", "popups.Closed:A"}));
  w.Frames(2);  // 2/60 s: the fixed step (0.02 s) is over during the second frame
  EXPECT_EQ(recorder.CountOf("popups.AllPopupsClosed"), 0);
  w.Step();  // the look-for-next routine's first step, then its end of frame
  EXPECT_EQ(recorder.CountOf("popups.AllPopupsClosed"), 1);
  // Two more seconds show that the empty line is reported once and not again on later frames.
  w.Seconds(2.0F);
  EXPECT_EQ(recorder.CountOf("popups.AllPopupsClosed"), 1);
}

// Unknown stands in front of B and fails to open. The failure is logged and the line goes on to B
// within the same wait.
TEST_F(PopupTest, ARequestThatCannotOpenDoesNotHoldBackTheOnesBehindIt) {
  ShowFirst("Shown");
  popups->Register("Unknown", NavigationType::Queue);
  popups->Register("B", NavigationType::Queue);
  CloseAndSettle();
  EXPECT_TRUE(Logged("Content Definition could NOT be found!"));
  EXPECT_EQ(ActiveType(), "B");
}

TEST_F(PopupTest, PopupsWaitForThePanelsOwnAnimations) {
  auto& intro = AddPanel<AnimatedPanel>("Intro");
  panels->ChangePanel("Intro");
  w.Seconds(0.1F);
  popups->Register("A");
  w.Seconds(1.0F);
  EXPECT_EQ(ActiveType(), "");
  // The line waits on one subscription to the panel's event. Finish sets the flag before it raises
  // the event, so a listener that asks again finds the animations finished.
  EXPECT_EQ(intro.AllAnimationsFinished.Count(), 1U);
  intro.Finish();
  w.Seconds(0.5F);
  EXPECT_EQ(ActiveType(), "A");
  EXPECT_EQ(intro.AllAnimationsFinished.Count(), 0U);
}

TEST_F(PopupTest, OpenedPopupCarriesTheDrawingOrderAndClosesThroughItsCloseButton) {
  auto& view = AddPopup<OtherTestPopup>("WithButton");
  engine::Button& button = AddCloseButton(view);
  auto params = std::make_shared<PopupParams>("WithButton");
  popups->Register(params);
  w.Frames(2);
  // The order is written into the caller's own request: 10 for the canvas plus 5 gives 15.
  EXPECT_EQ(params->SortingOrder, kNavigationCanvasOrder + 5);
  EXPECT_EQ(popups->CurrentOrder(), kNavigationCanvasOrder + 5);
  button.Click();
  EXPECT_EQ(ActiveType(), "WithButton") << "hidden while it scales in";
  // The scale-in ends during this wait, so the same click that did nothing before now closes the
  // popup.
  w.Seconds(0.5F);
  button.Click();
  w.Seconds(0.5F);
  EXPECT_EQ(ActiveType(), "");
  EXPECT_FLOAT_EQ(view.GetTransform().LocalScale().x, 0.3F) << "the next opening starts from here";
}

TEST_F(PopupTest, ClosingByTypeOnlyClosesThatType) {
  ShowFirst("A");
  // A type that does not match the active popup gives a warning and closes nothing.
  popups->Close("B");
  EXPECT_TRUE(w.Log().Contains(engine::LogChannel::Warning, "[PopupManager] : Popup is NOT active: B"));
  w.Seconds(0.5F);
  EXPECT_EQ(ActiveType(), "A");
  popups->CloseNow("A");
  EXPECT_EQ(ActiveType(), "");
  popups->CloseButtonClicked();
  EXPECT_TRUE(w.Log().Contains(engine::LogChannel::Error, "[PopupManager] : ActivePopupView is NULL!"));
}

TEST_F(PopupTest, ClosingDuringTheOpeningNeverReportsIt) {
  popups->Register("A");
  // Three frames are 0.05 s: the popup already counts as active, but its opening is still running
  // and has not been reported.
  w.Frames(3);
  ASSERT_EQ(ActiveType(), "A");
  popups->CloseNow();
  w.Seconds(1.0F);
  EXPECT_EQ(recorder.CountOf("popups.Opened:A"), 0);
  EXPECT_FALSE(Logged("ActiveView is NULL!"));
}

}  // namespace
}  // namespace quendra::test
