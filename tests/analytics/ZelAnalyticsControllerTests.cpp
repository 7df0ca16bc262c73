// The analytics hub and its two connectors, with the GM handshake against the dev server.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "AnalyticsTestFixture.h"
#include "analytics/Sdk/GameAnalyticsSdk.h"
#include "analytics/SupportedAnalyticsTools.h"
#include "analytics/ZelAnalyticsController.h"
#include "engine/io/PlayerPrefs.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmConfig.h"
#include "utils/JsonMap.h"

namespace quendra::analyticstest {
namespace {

using ZelkorAnalytics::AnalyticsParameters;
using ZelkorAnalytics::SupportedAnalyticsTools;
using ZelkorAnalytics::ZelAnalyticsController;
using ZelkorGM::ZelGm;
using ZelkorUtils::JsonMap;
using Names = std::vector<std::string>;

// A plain function so that it can be passed to PumpUntil as the condition to wait for.
bool GmInitialized() { return ZelGm::IsInitialized(); }

// Records every report raised on the hub, whether or not a connector hears it.
struct ReportRecorder {
  // Subscribes for exactly as long as the recorder lives. The handler captures this, so the
  // destructor must unsubscribe, or a later report would write into a dead object.
  ReportRecorder() {
    token = ZelAnalyticsController::ReportSent.Subscribe(
        [this](const std::string& eventName, std::optional<float>, const AnalyticsParameters&) {
          names.push_back(eventName);
        });
  }
  ~ReportRecorder() { ZelAnalyticsController::ReportSent.Unsubscribe(token); }
  // A copy would hold the same token and unsubscribe it twice, while the handler kept writing to
  // the original's names.
  ReportRecorder(const ReportRecorder&) = delete;
  ReportRecorder& operator=(const ReportRecorder&) = delete;
  engine::EventToken token;
  Names names;
};

using AnalyticsControllerTest = AnalyticsTest;

TEST_F(AnalyticsControllerTest, FirstOpenIsReportedOnceTheHandshakeSucceedsAndOnlyOnTheFirstRun) {
  StartServer();
  CreateController();
  CreateAnalyticsController();
  // One frame is not enough for the handshake, so both services must still be empty. This shows
  // that the hub waits for the handshake instead of reporting on creation.
  Frames(1);
  EXPECT_TRUE(DesignEventIds().empty());
  EXPECT_TRUE(CustomEventNames().empty());

  ASSERT_TRUE(PumpUntil(GmInitialized));
  EXPECT_TRUE(ZelGm::Config()->IsFirstSession);
  EXPECT_EQ(DesignEventIds(), Names{"FirstOpen"});
  EXPECT_EQ(CustomEventNames(), Names{"FirstOpen"});
  // GameAnalytics knows the player by the GM player id.
  const std::string playerId = std::to_string(ZelGm::PlayerId());
  EXPECT_EQ(ZelkorAnalytics::Sdk::GameAnalyticsSdk::CustomId(), playerId);
  const auto designEvents = Records("GameAnalytics", "NewDesignEvent");
  ASSERT_EQ(designEvents.size(), 1U);
  EXPECT_EQ(Member(designEvents.front(), "customId"), playerId);
  EXPECT_TRUE(Logged("[ZelAnalyticsConnectorBase] : Starting  to initialize the SDK"));

  // The log and the key-value store survive, so the expectations below cover both runs: a single
  // FirstOpen in total means that the second run added none.
  RestartProcess();
  CreateController();
  CreateAnalyticsController();
  ASSERT_TRUE(PumpUntil(GmInitialized));
  // Extra frames after the handshake give a wrongly repeated FirstOpen time to show up.
  Frames(3);
  EXPECT_FALSE(ZelGm::Config()->IsFirstSession);
  EXPECT_EQ(DesignEventIds(), Names{"FirstOpen"});
  EXPECT_EQ(CustomEventNames(), Names{"FirstOpen"});
  // One Initialize per run. It proves that the second run did reach GameAnalytics, so the missing
  // second FirstOpen is not just a connector that never started.
  EXPECT_EQ(Records("GameAnalytics", "Initialize").size(), 2U);
}

TEST_F(AnalyticsControllerTest, FirstOpenIsLostWhenTheHandshakeSucceededBeforeTheController) {
  StartServer();
  CreateController();
  // The handshake is completed before the hub exists, the reverse of the usual order in these
  // tests.
  ASSERT_TRUE(PumpUntil(GmInitialized));
  ASSERT_TRUE(ZelGm::Config()->IsFirstSession);

  // Subscribed before the hub is created, because the report is raised while the hub is being
  // created and would be missed afterwards.
  ReportRecorder recorder;
  CreateAnalyticsController();
  // Raised during Initialize, before the connectors listen.
  EXPECT_EQ(recorder.names, Names{"FirstOpen"});
  EXPECT_TRUE(DesignEventIds().empty());
  EXPECT_TRUE(CustomEventNames().empty());

  // Shows that the connectors work from here on and only the early report was lost. GameAnalytics
  // sends at once this time, as the handshake is already done.
  ZelAnalyticsController::Report("Later");
  EXPECT_EQ(DesignEventIds(), Names{"Later"});
  EXPECT_EQ(CustomEventNames(), Names{"Later"});
}

TEST_F(AnalyticsControllerTest, GameAnalyticsHoldsReportsUntilTheHandshakeWhileEngineAnalyticsSendsAtOnce) {
  StartServer();
  CreateController();
  CreateAnalyticsController();
  // Raised before the handshake, so the two services take different paths: one records it
  // immediately, the other keeps it back.
  ZelAnalyticsController::Report("Test Event 1", 5.0F, JsonMap{{"TestKey1", "TestValue1"}, {"TestKey2", 33}});

  EXPECT_EQ(CustomEventNames(), Names{"Test Event 1"});
  const auto custom = Records("EngineAnalytics", "CustomEvent");
  ASSERT_EQ(custom.size(), 1U);
  // The parameter map travels whole and in insertion order.
  EXPECT_EQ(Member(custom.front(), "parameters"), R"({"TestKey1":"TestValue1","TestKey2":33})");
  EXPECT_TRUE(DesignEventIds().empty());

  ASSERT_TRUE(PumpUntil(GmInitialized));
  // The two orders differ. GameAnalytics sends FirstOpen ahead of the report it held, although
  // that report was raised earlier, while the engine's service shows the order in which the
  // reports were raised.
  EXPECT_EQ(DesignEventIds(), (Names{"FirstOpen", "Test Event 1:TestKey1_TestValue1:TestKey2_33"}));
  EXPECT_EQ(CustomEventNames(), (Names{"Test Event 1", "FirstOpen"}));
  EXPECT_TRUE(Logged("[ZelAnalyticsConnectorBase] : Game Analytics sending New Design Event"));
}

TEST_F(AnalyticsControllerTest, AnOfflineRunNeverSendsToGameAnalytics) {
  SetOnline(false);
  CreateController();
  CreateAnalyticsController();
  ZelAnalyticsController::Report("Offline");
  // Gives the connector 30 seconds of running time, so a report sent after some timeout instead of
  // after a handshake would be caught.
  Seconds(30.0F);

  EXPECT_EQ(CustomEventNames(), Names{"Offline"});
  EXPECT_TRUE(DesignEventIds().empty());
  // Checks the SDK's own list as well as the log.
  EXPECT_TRUE(ZelkorAnalytics::Sdk::GameAnalyticsSdk::SentDesignEvents().empty());
  EXPECT_TRUE(Logged("[ZelAnalyticsConnectorBase] : Waiting for Game Master to initialize."));
}

TEST_F(AnalyticsControllerTest, FirstLevelCompletedIsReportedOncePerInstallation) {
  SetOnline(false);
  CreateAnalyticsController();
  // Called twice in one run and once more after the restart; all three calls together may leave
  // one event.
  ZelAnalyticsController::ReportFirstLevelCompleted();
  ZelAnalyticsController::ReportFirstLevelCompleted();
  EXPECT_EQ(CustomEventNames(), Names{"FirstLevelCompleted"});
  // This stored flag is what carries "already reported" across the restart, since static state is
  // cleared there.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("gmFirstLevelCompleted"), 1);

  RestartProcess();
  CreateAnalyticsController();
  ZelAnalyticsController::ReportFirstLevelCompleted();
  EXPECT_EQ(CustomEventNames(), Names{"FirstLevelCompleted"});
}

TEST_F(AnalyticsControllerTest, TheOlderFacebookFlagIsCarriedOverAndStopsTheReport) {
  // Set before the hub is created, because the old flag is carried over during creation.
  engine::PlayerPrefs::SetInt("facebookFirstLevelCompleted", 1);
  CreateAnalyticsController();
  EXPECT_TRUE(Logged("[ZelAnalyticsController] : Replacing facebook level completed key."));
  EXPECT_EQ(engine::PlayerPrefs::GetInt("gmFirstLevelCompleted"), 1);

  // The carried-over flag counts as a report already made, so even the first call in this
  // installation sends nothing.
  ZelAnalyticsController::ReportFirstLevelCompleted();
  EXPECT_TRUE(CustomEventNames().empty());
}

TEST_F(AnalyticsControllerTest, ADisabledEngineServiceLogsAnErrorAndDropsEveryReport) {
  ZelkorAnalytics::AnalyticsSettings settings;
  settings.engineAnalyticsEnabled = false;
  CreateAnalyticsController(settings);
  EXPECT_TRUE(Log().Contains(engine::LogChannel::Error, "ENGINE ANALYTICS SERVICE IS DISABLED!"));

  ZelAnalyticsController::Report("Dropped");
  EXPECT_TRUE(CustomEventNames().empty());
  // Only the GameAnalytics connector listens.
  EXPECT_EQ(ZelAnalyticsController::ReportSent.Count(), 1U);
}

TEST_F(AnalyticsControllerTest, ConnectorsInitializeInCreationOrderAndStopListeningWithTheController) {
  ZelAnalyticsController& controller = CreateAnalyticsController();
  ASSERT_NE(controller.Connector(SupportedAnalyticsTools::EngineAnalytics), nullptr);
  ASSERT_NE(controller.Connector(SupportedAnalyticsTools::GameAnalytics), nullptr);
  EXPECT_EQ(controller.Connector(SupportedAnalyticsTools::EngineAnalytics)->ConnectorName(), "Engine Analytics");
  EXPECT_EQ(controller.Connector(SupportedAnalyticsTools::GameAnalytics)->ConnectorName(), "Game Analytics");
  EXPECT_TRUE(controller.GetGameObject().IsDontDestroyOnLoad());

  // Picks out the two start-up lines of each connector. The expected list requires one connector
  // to be initialized and listening before the next one begins, with Engine Analytics first.
  std::vector<std::string> order;
  for (const engine::LogCapture::Line& line : Log().Lines()) {
    if (line.text.find("initializing.") != std::string::npos || line.text.find("listening...") != std::string::npos) {
      order.push_back(line.text);
    }
  }
  EXPECT_EQ(order, (Names{"[DEBUG] [ZelAnalyticsConnectorBase] : Connector for Engine Analytics initializing.",
                          "[DEBUG] [ZelAnalyticsConnectorBase] : Engine Analytics Connector listening...",
                          "[DEBUG] [ZelAnalyticsConnectorBase] : Connector for Game Analytics initializing.",
                          "[DEBUG] [ZelAnalyticsConnectorBase] : Game Analytics Connector listening..."}));
  EXPECT_EQ(ZelAnalyticsController::ReportSent.Count(), 2U);

  // The frame after Destroy is needed for the removal to take effect before the events are
  // checked.
  World().GetScene().Destroy(controller.GetGameObject());
  Frames(1);
  EXPECT_TRUE(ZelAnalyticsController::ReportSent.Empty());
  EXPECT_TRUE(ZelAnalyticsController::AnalyticsControllerInitialized.Empty());
  // Raising a report with no subscribers must be harmless and leave no record.
  ZelAnalyticsController::Report("Nobody");
  EXPECT_TRUE(CustomEventNames().empty());
}

}  // namespace
}  // namespace quendra::analyticstest
