// Social start-up: initialization, the advertiser-tracking flag and the app activation.

#include <gtest/gtest.h>

#include <functional>

#include "TempDir.h"
#include "TestWorld.h"
#include "analytics/Sdk/AnalyticsLog.h"
#include "analytics/Sdk/FacebookSdk.h"
#include "analytics/ZelFacebookController.h"
#include "gm/Models/IDFAAuthorizationStatus.h"
#include "gm/ZelGmIDFAController.h"
#include "runtime/ZelLog.h"

namespace quendra::analyticstest {
namespace {

using ZelkorAnalytics::Sdk::AnalyticsLog;
using ZelkorAnalytics::Sdk::FacebookSdk;
using ZelkorFacebook::ZelFacebookController;
using ZelkorGM::ZelGmIDFAController;
using ZelkorGM::Models::IDFAAuthorizationStatus;

// Uses the plain test world instead of the GM fixture: no dev server is involved, and the tracking
// permission is driven by hand through its static members.
class FacebookControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZelkorLog::ZelLog::IsDebugModeOn = true;
    // The states are static, so they are cleared on both sides of a test. The log directory is set
    // afterwards, which keeps the record counts limited to the test itself.
    ResetAll();
    AnalyticsLog::UseDirectory(_dir.Path());
  }
  void TearDown() override {
    ResetAll();
    AnalyticsLog::Reset();
    ZelkorLog::ZelLog::IsDebugModeOn = false;
  }
  static void ResetAll() {
    ZelFacebookController::Reset();
    FacebookSdk::Reset();
    ZelGmIDFAController::Reset();
  }
  // The iOS side of the permission with an undecided user.
  void UseIosWithUndecidedUser() {
    // The test world has to report an iOS platform, or the controller takes the path without a
    // permission, on which tracking is simply on.
    _world.World().GetApplication().SetPlatform(engine::RuntimePlatform::IPhonePlayer);
    // The first function answers the status query. The second one, the request, never calls back,
    // so a decision arrives only when a test raises the event itself.
    ZelGmIDFAController::SetSystemPrompt({[] { return IDFAAuthorizationStatus::NotDetermined; },
                                          [](const std::function<void(IDFAAuthorizationStatus)>&) {}});
    // The controller's current status is set directly too, so it agrees with what the prompt
    // reports.
    ZelGmIDFAController::IDFAAuthorizationStatus = IDFAAuthorizationStatus::NotDetermined;
  }

  // Declared before the world and therefore destroyed after it, so the folder still exists while
  // the world shuts down.
  test::TempDir _dir;
  test::TestWorld _world;
};

TEST_F(FacebookControllerTest, WithoutThePermissionTrackingIsOnAndTheAppIsActivatedAfterInitialization) {
  ZelFacebookController::Initialize();
  EXPECT_TRUE(_world.Log().Contains("[ZelFacebookController] [Initialize]: Initializing Facebook SDK"));
  // Initialization is asynchronous: right after the call nothing is ready, and the next step
  // completes it.
  EXPECT_FALSE(FacebookSdk::IsInitialized());
  EXPECT_EQ(FacebookSdk::ActivationCount(), 0);

  _world.Step();
  EXPECT_TRUE(FacebookSdk::IsInitialized());
  EXPECT_TRUE(_world.Log().Contains("[ZelFacebookController] : Facebook initialize result: True"));
  EXPECT_TRUE(FacebookSdk::AdvertiserTrackingEnabled());
  EXPECT_EQ(FacebookSdk::ActivationCount(), 1);
  EXPECT_TRUE(_world.Log().Contains(engine::LogChannel::Info, "[ZelFacebookController] : Facebook activated"));

  // Once per process: a second start goes on at once with the initialized SDK.
  ZelFacebookController::Initialize();
  EXPECT_TRUE(_world.Log().Contains("[ZelFacebookController] [Initialize]: Facebook SDK is already INITIALIZED!"));
  EXPECT_EQ(FacebookSdk::ActivationCount(), 2);
  // The second Initialize adds no Init or InitComplete, only its own flag and activation: 2 + 2 x
  // 2 = 6.
  EXPECT_EQ(AnalyticsLog::ReadAll().size(), 6U);  // Init, InitComplete, then flag and activation twice
}

TEST_F(FacebookControllerTest, AnUndecidedUserIsWaitedForAndTheDecisionSetsTheFlag) {
  UseIosWithUndecidedUser();
  ZelFacebookController::Initialize();
  _world.Step();
  EXPECT_TRUE(_world.Log().Contains("[ZelFacebookController] : Wait for authorization!"));
  // Initialization has finished, yet activation is held back, because the tracking flag must be
  // settled before the app is activated.
  EXPECT_EQ(FacebookSdk::ActivationCount(), 0);

  // Stands in for the user's answer; the raised status is what decides the flag.
  ZelGmIDFAController::AuthorizationStatusChanged.Raise(IDFAAuthorizationStatus::Denied);
  EXPECT_TRUE(_world.Log().Contains("[ZelFacebookController] : FacebookAdvertiserTrackingEnabled: False"));
  EXPECT_FALSE(FacebookSdk::AdvertiserTrackingEnabled());
  EXPECT_EQ(FacebookSdk::ActivationCount(), 1);

  // The handler unsubscribed itself.
  ZelGmIDFAController::AuthorizationStatusChanged.Raise(IDFAAuthorizationStatus::Authorized);
  // Had the handler stayed subscribed, this second decision would have activated the app again and
  // given 2.
  EXPECT_EQ(FacebookSdk::ActivationCount(), 1);
}

TEST_F(FacebookControllerTest, AKnownDecisionSetsTheFlagAtOnce) {
  const struct {
    IDFAAuthorizationStatus status;
    bool enabled;
    const char* line;
  } cases[] = {
      {IDFAAuthorizationStatus::Authorized, true, "AdvertiserTrackingEnabled: True"},
      {IDFAAuthorizationStatus::Denied, false, "AdvertiserTrackingEnabled: False"},
      {IDFAAuthorizationStatus::Restricted, false, "AdvertiserTrackingEnabled: False"},
  };
  // Installs the iOS platform and prompt once; each case then replaces only the current status.
  UseIosWithUndecidedUser();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Denied and Restricted expect the same text, so without clearing, the line from Denied would
    // satisfy the check for Restricted.
    _world.Log().Clear();
    ZelGmIDFAController::IDFAAuthorizationStatus = c.status;
    // Activations add up over the loop, so each case is measured against its own starting count.
    const int before = FacebookSdk::ActivationCount();
    // Called directly to run just the part that follows initialization, without stepping the world
    // for every case.
    ZelFacebookController::OnInitialize();
    EXPECT_EQ(FacebookSdk::AdvertiserTrackingEnabled(), c.enabled);
    EXPECT_TRUE(_world.Log().Contains(c.line));
    EXPECT_EQ(FacebookSdk::ActivationCount(), before + 1);
  }
}

TEST_F(FacebookControllerTest, HidingTheGameStopsGameTimeAndShowingItResumes) {
  ZelFacebookController::Initialize();
  _world.Step();
  // Goes through the SDK's notification, so the callback registered during initialization is
  // tested along with its effect. The step above is needed first, since the SDK is not initialized
  // before it.
  FacebookSdk::NotifyGameShown(false);
  EXPECT_EQ(_world.Time().TimeScale(), 0.0F);
  FacebookSdk::NotifyGameShown(true);
  EXPECT_EQ(_world.Time().TimeScale(), 1.0F);
}

}  // namespace
}  // namespace quendra::analyticstest
