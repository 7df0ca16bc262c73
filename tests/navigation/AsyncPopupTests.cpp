// Asynchronous popups: preparation behind the loading overlay, the time
// limit, and the plain-parameters path.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NavigationFixture.h"
#include "TestViews.h"
#include "navigation/Models/AsyncPopupParams.h"
#include "navigation/Models/PopupParams.h"

namespace quendra::test {
namespace {

using ZelkorNavigation::Models::AsyncPopupParams;
using ZelkorNavigation::Models::PopupParams;

// Notes the test time at which an overlay last closed and a popup last opened, so that tests can
// measure the gap between the two. The base class has built the managers before this constructor
// uses them, and they still exist when the destructor runs.
class AsyncPopupTest : public NavigationTest {
 protected:
  AsyncPopupTest()
      : loading(AddOverlay<TestOverlay>("LoadingOverlay")), offer(AddPopup<SlowAsyncPopup>("Offer", 5.0F)) {
    overlayClosedToken = overlays->Closed.Subscribe([this](const std::string&) { overlayClosedAt = Now(); });
    popupOpenedToken = popups->Opened.Subscribe([this](const std::string&) { popupOpenedAt = Now(); });
  }
  // Both handlers capture this, so they must be gone before the fields they write to.
  ~AsyncPopupTest() override {
    overlays->Closed.Unsubscribe(overlayClosedToken);
    popups->Opened.Unsubscribe(popupOpenedToken);
  }
  // Three signs together: the popup manager already counts the offer as active, its object is
  // still hidden, and the loading overlay is up.
  bool Preparing() const {
    return popups->ActiveView() == &offer && !offer.GetGameObject().ActiveSelf() && overlays->ActiveView() == &loading;
  }

  TestOverlay& loading;
  SlowAsyncPopup& offer;
  // Negative stands for "has not happened"; tests look for it with a less-than-zero check.
  double overlayClosedAt = -1.0;
  double popupOpenedAt = -1.0;
  engine::EventToken overlayClosedToken;
  engine::EventToken popupOpenedToken;
};

TEST_F(AsyncPopupTest, TimeLimitClosesAPopupWhoseContentTakesLonger) {
  struct Case {
    int waitTimeInSeconds;
    bool shown;
  };
  // The content takes 5 seconds, so a limit of 2 runs out first, while -1 sets no limit and lets
  // the content finish.
  for (const Case c : {Case{2, false}, Case{-1, true}}) {
    SCOPED_TRACE(c.waitTimeInSeconds);
    // Both rounds share one fixture. Without this reset, times, the counter or log lines from the
    // first round could satisfy or break the checks of the second.
    overlayClosedAt = popupOpenedAt = -1.0;
    offer.contentFinished = 0;
    w.Log().Clear();
    const double start = Now();
    popups->Register(std::make_shared<AsyncPopupParams>("Offer", c.waitTimeInSeconds));
    w.Seconds(1.9F);
    EXPECT_TRUE(Preparing()) << "the manager counts it as active while it prepares";
    // 1.9 + 4.6 = 6.5 seconds in total, which is past the 5.0 of the content and the 0.3 the popup
    // then needs to open.
    w.Seconds(4.6F);
    if (c.shown) {
      EXPECT_NEAR(overlayClosedAt - start, 5.0, 0.1);
      EXPECT_NEAR(popupOpenedAt - overlayClosedAt, 0.3, 0.05);
      EXPECT_EQ(offer.contentFinished, 1);
      EXPECT_EQ(popups->ActiveView(), &offer);
      popups->Close();
    } else {
      EXPECT_TRUE(
          w.Log().Contains(engine::LogChannel::Info, "[AsyncPopupView] : Waiting timer has finished. Closing popup!"));
      EXPECT_NEAR(overlayClosedAt - start, 2.0, 0.15);
      EXPECT_EQ(offer.contentFinished, 0) << "the content routine was stopped";
      EXPECT_LT(popupOpenedAt, 0.0);
      EXPECT_EQ(popups->ActiveView(), nullptr);
      EXPECT_EQ(overlays->ActiveView(), nullptr);
    }
    // Leaves time for the close to finish, as the next round needs an idle manager.
    w.Seconds(1.0F);
    ASSERT_EQ(popups->ActiveView(), nullptr);
  }
}

TEST_F(AsyncPopupTest, PlainParametersShowTheLoadingOverlayWithoutTimeLimitAndKeepTheCallbacks) {
  offer.contentSeconds = 30.0F;
  std::vector<std::string> calls;
  auto params = std::make_shared<PopupParams>("Offer");
  params->OpenCallback = [&] { calls.emplace_back("open"); };
  params->CloseCallback = [&](bool) { calls.emplace_back("close"); };
  popups->Register(params);
  w.Frames(3);
  EXPECT_EQ(overlays->ActiveView(), &loading);
  EXPECT_FALSE(offer.conditionsSawAsyncParams);
  // The popup was registered with plain PopupParams, yet the view ends up holding AsyncPopupParams
  // with default values.
  auto wrapped = std::dynamic_pointer_cast<AsyncPopupParams>(offer.Params());
  ASSERT_NE(wrapped, nullptr);
  EXPECT_EQ(wrapped->WaitTimeInSeconds, -1);
  EXPECT_EQ(wrapped->LoadingOverlayContentType, "LoadingOverlay");
  w.Seconds(29.0F);
  EXPECT_TRUE(Preparing()) << "no time limit";
  // Passes the 30-second mark: 29.0 + 1.5 = 30.5, plus the three frames above. That also covers
  // the 0.3 seconds of opening, so the open callback has run before Close is called.
  w.Seconds(1.5F);
  EXPECT_TRUE(offer.GetGameObject().ActiveSelf());
  popups->Close();
  w.Seconds(0.5F);
  EXPECT_EQ(calls, (std::vector<std::string>{"open", "close"}));
}

TEST_F(AsyncPopupTest, CloseButtonDoesNothingBeforeThePopupHasOpened) {
  engine::Button& button = AddCloseButton(offer);
  offer.contentSeconds = 0.5F;
  popups->Register(std::make_shared<AsyncPopupParams>("Offer"));
  // Content is still being prepared here, so all three ways of pressing the button have to be
  // ignored.
  w.Frames(3);
  offer.CloseButtonClicked();
  popups->CloseButtonClicked();
  button.Click();
  w.Seconds(0.6F);
  ASSERT_TRUE(offer.GetGameObject().ActiveSelf()) << "shown, scaling in";
  offer.CloseButtonClicked();
  EXPECT_EQ(popups->ActiveView(), &offer);
  // The popup appears at about 0.5 seconds and needs 0.3 more to open. The click above falls
  // inside that span and is ignored; the next one, after 1.0 second, closes it.
  w.Seconds(0.4F);
  button.Click();
  w.Seconds(0.5F);
  EXPECT_EQ(popups->ActiveView(), nullptr);
}

TEST_F(AsyncPopupTest, FailedConditionsCloseAtOnceAndTheLineMovesOn) {
  offer.conditionsHold = false;
  AddPopup<TestPopup>("Next");
  popups->Register(std::make_shared<AsyncPopupParams>("Offer"));
  popups->Register("Next", ZelkorNavigation::Models::NavigationType::Queue);
  w.Seconds(1.0F);
  EXPECT_TRUE(offer.conditionsSawAsyncParams);
  EXPECT_EQ(offer.contentStarted, 0);
  EXPECT_LT(overlayClosedAt, 0.0) << "no loading overlay was opened";
  EXPECT_TRUE(popups->CompareActiveContentType("Next"));
}

TEST_F(AsyncPopupTest, ClosingNowWhilePreparingStopsThePreparation) {
  popups->Register(std::make_shared<AsyncPopupParams>("Offer", 3));
  w.Seconds(1.0F);
  popups->CloseNow();
  EXPECT_EQ(overlays->ActiveView(), nullptr);
  // Seven seconds after registering, both the limit of 3 and the content time of 5 have passed, so
  // a routine that survived CloseNow would have shown itself.
  w.Seconds(6.0F);
  EXPECT_EQ(offer.contentFinished, 0);
  EXPECT_FALSE(offer.GetGameObject().ActiveSelf());
  EXPECT_FALSE(Logged("Waiting timer has finished"));

  // The same view is prepared a second time, which works only if the stopped run left nothing
  // registered under its name.
  offer.contentSeconds = 0.5F;
  popups->Register(std::make_shared<AsyncPopupParams>("Offer", 3));
  w.Seconds(1.5F);
  EXPECT_FALSE(Logged("Coroutine ALREADY exists!"));
  EXPECT_TRUE(offer.GetGameObject().ActiveSelf());
}

}  // namespace
}  // namespace quendra::test
