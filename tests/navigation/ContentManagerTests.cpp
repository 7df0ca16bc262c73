// The content model shared by the three managers: event order, definitions,
// CloseAndDo and the state a manager keeps about its active view.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "NavigationFixture.h"
#include "TestViews.h"
#include "navigation/Models/OverlayParams.h"
#include "navigation/Models/PanelParams.h"

namespace quendra::test {
namespace {

using ZelkorNavigation::Models::OverlayParams;
using Lines = std::vector<std::string>;

class ContentManagerTest : public NavigationTest {};

TEST_F(ContentManagerTest, EventOrderOverOneOpenAndClose) {
  auto& view = AddOverlay<TestOverlay>("Notice");
  EventRecorder recorder;
  recorder.Listen(*overlays, "manager");
  recorder.Listen(view, "view");
  auto params = std::make_shared<OverlayParams>("Notice");
  params->OpenCallback = [&] { recorder.Add("OpenCallback"); };
  params->CloseCallback = [&](bool isSuccess) {
    recorder.Add(std::string("CloseCallback(") + (isSuccess ? "true)" : "false)"));
  };

  // No frame has run yet, so only the events raised inside Open are there; the opened events wait
  // for the scale-in to finish.
  overlays->Open(params);
  EXPECT_EQ(recorder.Lines(), (Lines{"manager.Opening:Notice", "manager.ActiveViewChanged:Notice", "view.Opening"}));

  w.Seconds(0.5F);
  overlays->Close();
  w.Seconds(0.5F);
  // On both ways the view reports first, then the manager, and the callback from the parameters
  // comes last. The plain Close() call ends in a result of false.
  EXPECT_EQ(recorder.Lines(), (Lines{"manager.Opening:Notice", "manager.ActiveViewChanged:Notice", "view.Opening",
                                     "view.Opened", "manager.Opened:Notice", "OpenCallback", "manager.Closing:Notice",
                                     "view.Closed(false)", "manager.Closed:Notice", "CloseCallback(false)"}));
  EXPECT_TRUE(Logged("[ContentManagerBase] : Content Opened: Notice"));
  EXPECT_EQ(overlays->ActiveView(), nullptr);
  // Neither the view nor its parameters may linger after a close, or the manager would look busy.
  EXPECT_EQ(overlays->ActiveParams(), nullptr);
  EXPECT_FALSE(view.GetGameObject().ActiveSelf());
}

TEST_F(ContentManagerTest, ClosingIsRaisedOnlyWhenSomeoneListens) {
  auto& view = AddOverlay<TestOverlay>("Notice");
  EventRecorder recorder;
  recorder.Listen(view, "view");
  // With these arguments opening and closing complete inside the two calls, so the view's events
  // are all recorded without stepping a frame.
  overlays->Open(std::make_shared<OverlayParams>("Notice", false, true, false));
  overlays->Close();
  EXPECT_EQ(recorder.Lines(), (Lines{"view.Opening", "view.Opened", "view.Closed(false)"}));
}

// Each manager refuses a content type it does not know in the same way.
TEST_F(ContentManagerTest, UnknownContentTypeReturnsNoneLogsAndRaisesNothing) {
  struct Case {
    const char* name;
    ZelkorNavigation::ContentManagerBase* manager;
    std::function<bool()> open;  // true when a view came back
  };
  // Each entry hides the differing return types of Open behind a bool, so one loop can check all
  // three managers.
  const std::vector<Case> cases = {
      {"panel", panels, [&] { return panels->Open("Missing") != nullptr; }},
      {"overlay", overlays, [&] { return overlays->Open("Missing") != nullptr; }},
      {"popup", popups, [&] { return popups->Open("Missing") != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three managers log the same message; without clearing, the line from the first would
    // satisfy the check for the others.
    w.Log().Clear();
    EventRecorder recorder;
    recorder.Listen(*c.manager, "manager");
    EXPECT_FALSE(c.open());
    EXPECT_TRUE(
        w.Log().Contains(engine::LogChannel::Error, "[ContentManagerBase] : Content Definition could NOT be found!"));
    EXPECT_TRUE(recorder.Lines().empty());
    EXPECT_EQ(c.manager->ActiveView(), nullptr);
  }
}

TEST_F(ContentManagerTest, MissingDefaultVariationIsReportedAndTheManagerStaysUsable) {
  // With the variation gone, Open logs both the missing variation and the missing definition, and
  // returns null.
  ASSERT_TRUE(panels->Variations.Remove("Default"));
  EXPECT_EQ(panels->Open("Game"), nullptr);
  EXPECT_TRUE(
      w.Log().Contains(engine::LogChannel::Error,
                       "[ContentManagerBase] : Variation Default definitions does not exist. Fallback to Default."));
  EXPECT_TRUE(Logged("Content Definition could NOT be found!"));
  EXPECT_EQ(panels->ActiveView(), nullptr);

  // Adding a definition creates the variation again with a warning, after which the same Open call
  // succeeds.
  auto& game = AddPanel<TestPanel>("Game");
  EXPECT_TRUE(w.Log().Contains(engine::LogChannel::Warning,
                               "[ContentManagerBase] : Variation Default does not exist. Adding new."));
  EXPECT_EQ(panels->Open("Game"), &game);
}

TEST_F(ContentManagerTest, DuplicateDefinitionKeepsTheFirstView) {
  auto& first = AddOverlay<TestOverlay>("Notice");
  auto& second = AddOverlay<OtherTestOverlay>("Notice");
  EXPECT_TRUE(
      w.Log().Contains(engine::LogChannel::Error, "[ContentManagerBase] : Notice alreadys EXISTS in definitions!"));
  EXPECT_EQ(overlays->GetOverlayView("Notice"), &first);
  // The cast brings both sides to the same base pointer type, so the comparison is about the
  // object and not its class.
  EXPECT_NE(overlays->GetOverlayView("Notice"), static_cast<ZelkorNavigation::OverlayView*>(&second));
}

TEST_F(ContentManagerTest, TypeIndexIsBuiltAtStart) {
  auto& notice = AddOverlay<TestOverlay>("Notice");
  // The lookup by type needs one step after the definitions are added, since the index is filled
  // when the manager starts.
  w.Step();
  EXPECT_EQ(overlays->GetDefinition<TestOverlay>(), &notice);
  EXPECT_EQ(overlays->GetDefinition<OtherTestOverlay>(), nullptr);
  EXPECT_TRUE(Logged("is NOT in the type index!"));
}

TEST_F(ContentManagerTest, CompareActiveContentTypeIsFalseWhenIdle) {
  AddPanel<TestPanel>("Game");
  for (const char* type : {"", "Game", "Other"}) EXPECT_FALSE(panels->CompareActiveContentType(type)) << type;
  panels->Open("Game");
  EXPECT_TRUE(panels->CompareActiveContentType("Game"));
  // The comparison is case-sensitive: "game" does not match the active "Game".
  EXPECT_FALSE(panels->CompareActiveContentType("game"));
}

TEST_F(ContentManagerTest, CloseAndDoWithNothingActiveRunsAtOnce) {
  int runs = 0;
  overlays->CloseAndDo([&] { ++runs; });
  EXPECT_EQ(runs, 1);
}

TEST_F(ContentManagerTest, CloseAndDoRunsOneFixedStepAfterTheViewClosedExactlyOnce) {
  AddOverlay<TestOverlay>("Notice");
  overlays->Open("Notice");
  w.Seconds(0.5F);
  double closedAt = -1.0;
  double ranAt = -1.0;
  int runs = 0;
  // Subscribed before CloseAndDo, so the time of the close is on record when the action runs.
  const auto token = overlays->Closed.Subscribe([&](const std::string&) { closedAt = Now(); });
  overlays->CloseAndDo([&] {
    ++runs;
    ranAt = Now();
  });
  EXPECT_EQ(runs, 0) << "never within the close";
  w.Seconds(1.0F);
  overlays->Closed.Unsubscribe(token);
  ASSERT_GE(closedAt, 0.0);
  EXPECT_EQ(runs, 1);
  const double fixedStep = static_cast<double>(w.Time().FixedDeltaTime());
  // The action runs at least one fixed step after the close. Because time moves in whole frames,
  // it may be up to one frame later than that; the 1e-6 on both sides absorbs rounding.
  EXPECT_GE(ranAt - closedAt, fixedStep - 1e-6);
  EXPECT_LT(ranAt - closedAt, fixedStep + static_cast<double>(TestWorld::kFrame) + 1e-6);
}

TEST_F(ContentManagerTest, SeveralCloseAndDoDuringOneCloseAllRunInOrder) {
  AddOverlay<TestOverlay>("Notice");
  overlays->Open("Notice");
  w.Seconds(0.5F);
  std::vector<int> order;
  overlays->CloseAndDo([&] { order.push_back(1); });
  w.Step();  // the overlay is still scaling out
  // The second request arrives while the first close is still under way. It has to join that
  // close, without replacing the first action or running ahead of it.
  overlays->CloseAndDo([&] { order.push_back(2); });
  w.Seconds(1.0F);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  // A handler left behind would run the old actions again at the next close.
  EXPECT_TRUE(overlays->Closed.Empty()) << "the one-shot handler is gone";
}

// Opens and closes a panel three times although its view never raises Opened. Repeating the round
// shows whether subscriptions pile up on the view, since a leftover one would make the counts
// below rise above zero.
TEST_F(ContentManagerTest, ViewThatNeverReportsOpenedKeepsTheManagerActiveAndStillCloses) {
  auto& game = AddPanel<TestPanel>("Game");
  EventRecorder recorder;
  recorder.Listen(*panels, "panels");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    panels->Open("Game");
    w.Seconds(0.5F);
    EXPECT_EQ(panels->ActiveView(), &game);
    panels->Close();
    // A panel closes within the call, so the manager is idle before another frame runs.
    EXPECT_EQ(panels->ActiveView(), nullptr);
    // The manager stops listening to a view that closed before it reported its opening.
    EXPECT_EQ(game.Opened.Count(), 0U);
    EXPECT_EQ(game.Closed.Count(), 0U);
  }
  // The manager passes on no opening that the view did not report, yet still raises Closed once
  // per round.
  EXPECT_EQ(recorder.CountOf("panels.Opened:Game"), 0);
  EXPECT_EQ(recorder.CountOf("panels.Closed:Game"), 3);
}

}  // namespace
}  // namespace quendra::test
