// Attribution start-up: conversion data on the first and later launches, the attribution report,
// "FirstSession" and the authorization events, with the GM handshake against the dev server.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnalyticsTestFixture.h"
#include "analytics/Sdk/AppsFlyerSdk.h"
#include "analytics/ZelGMAppsFlyerController.h"
#include "engine/io/PlayerPrefs.h"
#include "gm/Models/IDFAAuthorizationStatus.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmConfig.h"
#include "gm/ZelGmControllerBase.h"
#include "utils/Json.h"
#include "utils/JsonValue.h"

namespace quendra::analyticstest {
namespace {

using ZelkorAnalytics::Sdk::AppsFlyerSdk;
using ZelkorGM::ZelGm;
using ZelkorGM::ZelGmConfig;
using ZelkorGM::Models::IDFAAuthorizationStatus;
using ZelkorGMAppsFlyer::ZelGMAppsFlyerController;
using Names = std::vector<std::string>;

// Conversion data as the attribution service sends it for a first launch: every member the GM
// service does not want, and a few it keeps.
constexpr const char* kFirstLaunchConversion =
    R"({"click_time":"2026-01-05 10:00:00.000","is_branded_link":false,"ts":"1767607200","agency":null,)"
    R"("http_referrer":"","af_cpi":null,"cost_cents_USD":"0","is_universal_link":false,)"
    R"("install_time":"2026-01-05 10:01:00.000","iscache":true,"af_click_lookback":"7d","af_r":"",)"
    R"("clickid":"abc","is_first_launch":true,"redirect_response_data":null,"orig_cost":"0.0",)"
    R"("match_type":"id_matching","retargeting_conversion_type":"none","af_message":"organic install",)"
    R"("af_status":"Organic","media_source":"organic","campaign":"spring"})";

// Passed to PumpUntil, which runs the world until the handshake is done or the wait fails.
bool GmInitialized() { return ZelGm::IsInitialized(); }

// Text that does not hold a JSON object at the top level gives an empty map, so callers see a
// failed comparison of keys or members rather than a null pointer.
ZelkorUtils::JsonMap Decode(const std::string& text) {
  const ZelkorUtils::JsonResult decoded = ZelkorUtils::Json::Deserialize(text);
  const ZelkorUtils::JsonMap* map = decoded.Value().AsMap();
  // Returned as a copy, because the pointer refers into the decoded result, which ends with this
  // function.
  return map != nullptr ? *map : ZelkorUtils::JsonMap{};
}

// Keeps the map's own order, so comparisons check where a member stands as well as whether it
// exists.
Names Keys(const ZelkorUtils::JsonMap& map) {
  Names keys;
  for (const auto& [key, value] : map) keys.push_back(key);
  return keys;
}

// Records DeeplinkCheckCompleted of one controller.
struct DeeplinkRecorder {
  explicit DeeplinkRecorder(ZelGMAppsFlyerController& controller) {
    // The flag tells whether the data had an af_status, not whether a deeplink was found: organic
    // data raises true although it is no deeplink session.
    controller.DeeplinkCheckCompleted.Subscribe([this](bool hasStatus) { raised.push_back(hasStatus); });
  }
  // A list rather than a single flag, so a second raise would fail the comparison too.
  std::vector<bool> raised;
};

using AppsFlyerControllerTest = AnalyticsTest;

TEST_F(AppsFlyerControllerTest, FirstLaunchStoresTheConversionDataWithoutTheExcludedMembers) {
  StartServer();
  CreateController();
  ZelGMAppsFlyerController& controller = CreateAppsFlyerController(AttributionSettings(kFirstLaunchConversion));
  // Subscribed before any time has passed, so the one raise cannot be missed.
  DeeplinkRecorder deeplink(controller);
  ASSERT_TRUE(PumpUntil(GmInitialized));
  // The handshake alone must not complete the check; that takes the conversion data, which is
  // still waiting for its delay.
  EXPECT_FALSE(controller.IsDeeplinkCheckCompleted());

  Seconds(1.1F);  // the SDK delivers 1 s of real time after its start
  ASSERT_TRUE(controller.IsDeeplinkCheckCompleted());
  const std::optional<std::string> stored = ZelGm::Config()->ConversionData();
  ASSERT_TRUE(stored.has_value());
  // Decoded and compared by key, which makes a failure easier to read than one between two long
  // JSON strings.
  const ZelkorUtils::JsonMap data = Decode(*stored);
  // The input has 22 members. The 19 excluded ones are removed, which leaves af_status,
  // media_source and campaign, and the controller appends appsFlyerId: 22 - 19 + 1 = 4.
  EXPECT_EQ(Keys(data), (Names{"af_status", "media_source", "campaign", "appsFlyerId"}));
  for (const std::string& excluded : ZelGMAppsFlyerController::ExcludedFieldList()) {
    EXPECT_FALSE(data.Contains(excluded)) << excluded;
  }
  // Pins the length of the list, so adding or dropping an excluded field has to be a deliberate
  // change here as well.
  EXPECT_EQ(ZelGMAppsFlyerController::ExcludedFieldList().size(), 19U);
  EXPECT_EQ(Member(data, "appsFlyerId"), AppsFlyerSdk::GetAppsFlyerId());
  EXPECT_TRUE(Logged("[ZelGMAppsFlyerController] : First Launch, writing conversion data"));
  EXPECT_TRUE(Logged("[ZelGMAppsFlyerController] : Valid deeplink could NOT be found!"));
  EXPECT_FALSE(controller.IsDeeplinkSession());
  // Exactly one raise, with true because af_status was present.
  EXPECT_EQ(deeplink.raised, std::vector<bool>{true});

  // The attribution report follows the handshake with the stored data.
  ASSERT_TRUE(PumpUntil([this] { return !Server().Received("updatePlayerAppsFlyerAttributes").empty(); }));
  const auto reports = Server().Received("updatePlayerAppsFlyerAttributes");
  // One report and no more, carrying the stored text unchanged, so the server receives the
  // filtered data and not what the SDK delivered.
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_EQ(reports.front().Field("conversionData").value_or(""), *stored);
}

TEST_F(AppsFlyerControllerTest, ASecondLaunchDoesNotStoreAndSeesTheAttributionAlreadyUpdated) {
  StartServer();
  CreateController();
  CreateAppsFlyerController(AttributionSettings(R"({"af_status":"Organic","campaign":"first"})"));
  ASSERT_TRUE(PumpUntil(GmInitialized));
  // Lets the 1 s delivery delay pass. Without it there would be no conversion data to store, and
  // the comparison with the second run would have nothing to work on.
  Seconds(1.1F);
  const std::optional<std::string> first = ZelGm::Config()->ConversionData();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(Member(Decode(*first), "campaign"), "first");
  // The first run's attribution report is delivered and marks the installation.
  ASSERT_TRUE(PumpUntil([] { return ZelGm::Config()->IsAttributionUpdated(); }));

  // The stored data and the mark for a delivered attribution survive this, which is what makes the
  // next start a later launch.
  RestartProcess();
  // Forgets the first run's report, so the check at the end speaks only about the second run.
  Server().ClearRecords();
  CreateController();
  ZelGMAppsFlyerController& controller =
      CreateAppsFlyerController(AttributionSettings(R"({"af_status":"Organic","campaign":"second"})"));
  ASSERT_TRUE(PumpUntil(GmInitialized));
  // The second delivery must really happen; the completed check below confirms that it did and was
  // not merely still pending.
  Seconds(1.1F);

  EXPECT_TRUE(controller.IsDeeplinkCheckCompleted());
  // The new data says "second", but the store must still hold the text read in the first run,
  // campaign "first".
  EXPECT_EQ(ZelGm::Config()->ConversionData(), first);
  EXPECT_TRUE(Logged("[ZelGMAppsFlyerController] : Attribution is ALREADY updated!"));
  // The console lines of both runs are kept: one write, from the first.
  int writes = 0;
  for (const engine::LogCapture::Line& line : Log().Lines()) {
    if (line.text.find("First Launch, writing conversion data") != std::string::npos) ++writes;
  }
  EXPECT_EQ(writes, 1);
  // A few more frames give an unwanted second report the chance to reach the server before its
  // absence is checked.
  Frames(5);
  EXPECT_TRUE(Server().Received("updatePlayerAppsFlyerAttributes").empty());
}

TEST_F(AppsFlyerControllerTest, ConversionDataWithoutAfStatusIsADeeplinkSessionWithoutStatus) {
  SetOnline(false);
  CreateController();
  // Of the two members, is_first_launch is on the excluded list and appsFlyerId is appended, which
  // gives the two stored keys expected at the end.
  ZelGMAppsFlyerController& controller =
      CreateAppsFlyerController(AttributionSettings(R"({"media_source":"partner","is_first_launch":true})"));
  DeeplinkRecorder deeplink(controller);
  Seconds(1.1F);

  ASSERT_TRUE(controller.IsDeeplinkCheckCompleted());
  EXPECT_TRUE(controller.AfStatus().empty());
  // A missing af_status counts as a deeplink session, since only a status can mark the install as
  // organic.
  EXPECT_TRUE(controller.IsDeeplinkSession());
  // False reports the missing status, although the check itself completed and a deeplink was
  // found.
  EXPECT_EQ(deeplink.raised, std::vector<bool>{false});
  EXPECT_TRUE(Logged("[ZelGMAppsFlyerController] : Valid Deeplink is FOUND!"));
  // Stored even while the GM client is offline; the report waits for the handshake.
  EXPECT_EQ(Keys(Decode(engine::PlayerPrefs::GetString(ZelGmConfig::ConversionDataKey))),
            (Names{"media_source", "appsFlyerId"}));
}

TEST_F(AppsFlyerControllerTest, TheFirstRunSendsFirstSessionWithTheOrganicSource) {
  StartServer();
  CreateController();
  CreateAppsFlyerController();
  ASSERT_TRUE(PumpUntil(GmInitialized));
  // The handshake by itself does not send the event. It waits for the GM controller's own
  // start-up, which the frames below complete.
  EXPECT_TRUE(AttributionEventNames().empty());
  Frames(3);  // the GM controller completes its start-up one fixed step after the handshake
  ASSERT_TRUE(ZelkorGM::ZelGmControllerBase::IsInitialized());

  const auto events = Records("AppsFlyer", "sendEvent");
  // Exactly one event, so the values checked next can only belong to FirstSession.
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(Member(events.front(), "eventName"), "FirstSession");
  EXPECT_EQ(Member(events.front(), "eventValues"), R"({"Source":"Organic"})");
  EXPECT_TRUE(Logged("[ZelGMAppsFlyerController] : Sending first session report..."));
  EXPECT_TRUE(Logged("[ZelGMAppsFlyerController] : First session report sent!"));

  // The log keeps the first run's event, so a single name at the end means that the second run
  // sent none.
  RestartProcess();
  CreateController();
  CreateAppsFlyerController();
  ASSERT_TRUE(PumpUntil(GmInitialized));
  Frames(3);
  EXPECT_EQ(AttributionEventNames(), Names{"FirstSession"});
}

TEST_F(AppsFlyerControllerTest, AuthorizationDecisionsBecomeNativeOverlayEventsAfterTheHandshake) {
  StartServer();
  CreateController();
  ZelGMAppsFlyerController& controller = CreateAppsFlyerController();
  // The controller's start runs with this frame, before the authorization calls are made.
  Frames(1);
  // Made before the handshake, so the event is held back. It appears as the first record once the
  // handshake is done.
  controller.OnIDFANativeUiAuthorizationInitiated(/*atStart=*/true, /*isInitial=*/false, /*count=*/2);
  EXPECT_TRUE(AttributionEventNames().empty());

  ASSERT_TRUE(PumpUntil(GmInitialized));
  // Passes only a status. The event still carries AtStart, IsInitial and Count from the earlier
  // call, so the controller has to remember them between the two.
  controller.OnAuthorizationStatusChanged(IDFAAuthorizationStatus::Denied);
  const auto events = Records("AppsFlyer", "sendEvent");
  // No frame runs between the handshake and this read, so FirstSession, which needs a further
  // step, is not among the records yet.
  ASSERT_EQ(events.size(), 2U);
  EXPECT_EQ(Member(events[0], "eventName"), "ATTNativeOverlay");
  EXPECT_EQ(
      Member(events[0], "eventValues"),
      R"({"AbTestId":"7","AbTestGroup":"1","Result":"Initiated","AtStart":"True","IsInitial":"False","Count":"2"})");
  EXPECT_EQ(Member(events[1], "eventValues"),
            R"({"AbTestId":"7","AbTestGroup":"1","Result":"Denied","AtStart":"True","IsInitial":"False","Count":"2"})");
  EXPECT_TRUE(
      Logged("ATTNativeOverlay event Reported!\nAbTestId: 7\nAbTestGroup: 1\nResult: Denied\nAtStart: "
             "True\nIsInitial: False\nCount: 2"));
  EXPECT_TRUE(Logged("[ZelGMAppsFlyerController] [Denied]: Report Authorization status: "));
}

TEST_F(AppsFlyerControllerTest, LevelReachedEventsCarryTheLevelInTheirName) {
  SetOnline(false);
  // A static call, made here without any controller in the scene or any handshake.
  ZelGMAppsFlyerController::SendLevelReachedEvent(12);
  EXPECT_EQ(AttributionEventNames(), Names{"level_reached_12"});
  // The level is only in the name, so the values are an empty object rather than a missing member.
  EXPECT_EQ(Member(Records("AppsFlyer", "sendEvent").front(), "eventValues"), "{}");
  EXPECT_TRUE(Logged("[ZelGMAppsFlyerController] : Sending level reached event: 12"));
}

TEST_F(AppsFlyerControllerTest, AnEmptyBundleIdentifierLeavesTheSdkUninitializedButStarted) {
  SetOnline(false);
  // Has to be cleared before the controller is created and starts.
  World().GetApplication().SetIdentifier("");
  ZelGMAppsFlyerController& controller = CreateAppsFlyerController();
  // Well past the 1 s delivery delay, so the missing conversion data below is a real absence and
  // not just a wait that was cut short.
  Seconds(3.0F);

  EXPECT_TRUE(Log().Contains(engine::LogChannel::Warning,
                             "Appsflyer cannot be initialized since AndroidId cannot be found in the project."));
  EXPECT_FALSE(AppsFlyerSdk::IsInitialized());
  // Starting does not depend on initialization: the controller warns and still starts the SDK, but
  // no conversion data is delivered.
  EXPECT_TRUE(AppsFlyerSdk::IsStarted());
  EXPECT_FALSE(controller.IsDeeplinkCheckCompleted());
  EXPECT_TRUE(Records("AppsFlyer", "onConversionDataSuccess").empty());
}

TEST_F(AppsFlyerControllerTest, AFailedConversionFetchIsOnlyLogged) {
  SetOnline(false);
  ZelkorAnalytics::AnalyticsSettings settings = AttributionSettings();
  // Makes the SDK answer with this error instead of data. The text turns up in the brackets of the
  // expected log line.
  settings.conversionDataError = "network unreachable";
  ZelGMAppsFlyerController& controller = CreateAppsFlyerController(settings);
  Seconds(1.1F);

  EXPECT_TRUE(Logged("[ZelGMAppsFlyerController] [network unreachable]: didReceiveConversionDataWithError"));
  // A failure leaves the check open, and nothing is written to the store, so no partial or empty
  // data is kept.
  EXPECT_FALSE(controller.IsDeeplinkCheckCompleted());
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(ZelGmConfig::ConversionDataKey));
}

TEST_F(AppsFlyerControllerTest, TheDeveloperKeyReachesTheSdkButNoLogLineOrRecord) {
  StartServer();
  CreateController();
  ZelGMAppsFlyerController& controller = CreateAppsFlyerController();
  // The controller itself does hold the key, so the searches below look for something that really
  // passed through the code.
  EXPECT_EQ(controller.DevToken, kDevKey);
  ASSERT_TRUE(PumpUntil(GmInitialized));
  Seconds(1.1F);

  const auto init = Records("AppsFlyer", "initSDK");
  ASSERT_EQ(init.size(), 1U);
  // The record notes only that a key was set, which allows a check on it without writing the key
  // down.
  EXPECT_EQ(Member(init.front(), "devKeySet"), "True");
  EXPECT_EQ(Member(init.front(), "appId"), World().GetApplication().Identifier());
  EXPECT_TRUE(controller.IsDeeplinkCheckCompleted());
  // Repeats the teardown search inside the test, at a point where the start-up, the handshake and
  // the delivery have all taken place.
  for (const engine::LogCapture::Line& line : Log().Lines()) {
    EXPECT_EQ(line.text.find(kDevKey), std::string::npos) << line.text;
  }
  EXPECT_EQ(AnalyticsLogText().find(kDevKey), std::string::npos);
  // Guards the search above: an empty or unreadable log would also contain no key, so the text
  // must hold a record known to be there.
  EXPECT_NE(AnalyticsLogText().find("onConversionDataSuccess"), std::string::npos);
}

}  // namespace
}  // namespace quendra::analyticstest
