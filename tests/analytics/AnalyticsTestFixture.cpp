/*
 * Keeps each analytics test isolated although the controllers and SDK layers hold static state:
 * everything is reset before and after a test, and the log is pointed at a temporary folder. Tests
 * put controllers into the scene, let them run, and then read back what was recorded. The readers
 * for event names go through Records, which parses the log afresh on each call, so they see
 * whatever has been appended up to that moment. The teardown check works on the raw log text
 * instead, so it does not depend on records being parsed.
 */
#include "AnalyticsTestFixture.h"

#include <fstream>
#include <utility>

#include "analytics/Sdk/AnalyticsLog.h"
#include "analytics/Sdk/AppsFlyerSdk.h"
#include "analytics/Sdk/EngineAnalyticsService.h"
#include "analytics/Sdk/FacebookSdk.h"
#include "analytics/Sdk/GameAnalyticsSdk.h"
#include "analytics/ZelAnalyticsController.h"
#include "analytics/ZelFacebookController.h"
#include "analytics/ZelGMAppsFlyerController.h"
#include "utils/JsonValue.h"

namespace quendra::analyticstest {

using ZelkorAnalytics::Sdk::AnalyticsLog;

// The base fixture comes first because the test world belongs to it. The log directory is set
// last, after the resets.
void AnalyticsTest::SetUp() {
  GmTest::SetUp();
  ResetAnalytics();
  AnalyticsLog::UseDirectory(_analyticsDir / "save");
}

// The base teardown runs first, so lines logged while it shuts down are searched too. The log must
// be read before AnalyticsLog::Reset, while its path is still the one this test used.
void AnalyticsTest::TearDown() {
  GmTest::TearDown();
  for (const engine::LogCapture::Line& line : Log().Lines()) {
    EXPECT_EQ(line.text.find(kDevKey), std::string::npos) << "the developer key was logged: " << line.text;
  }
  EXPECT_EQ(AnalyticsLogText().find(kDevKey), std::string::npos) << "the developer key is in the analytics log";
  ResetAnalytics();
  AnalyticsLog::Reset();
}

// Covers static state only. The log is left alone, which lets RestartProcess share this method
// with SetUp and TearDown.
void AnalyticsTest::ResetAnalytics() {
  ZelkorAnalytics::ZelAnalyticsController::Reset();
  ZelkorGMAppsFlyer::ZelGMAppsFlyerController::Reset();
  ZelkorFacebook::ZelFacebookController::Reset();
  ZelkorAnalytics::Sdk::GameAnalyticsSdk::Reset();
  ZelkorAnalytics::Sdk::EngineAnalyticsService::Reset();
  ZelkorAnalytics::Sdk::AppsFlyerSdk::Reset();
  ZelkorAnalytics::Sdk::FacebookSdk::Reset();
  ZelkorGMAppsFlyer::ZelGMAppsFlyerController::SetInstance(nullptr);
}

// Since the log survives, Records and the name readers return both runs together afterwards: a
// test that expects one event per installation still expects exactly one here.
void AnalyticsTest::RestartProcess() {
  Restart();
  ResetAnalytics();
}

ZelkorAnalytics::ZelAnalyticsController& AnalyticsTest::CreateAnalyticsController(
    const ZelkorAnalytics::AnalyticsSettings& settings) {
  engine::GameObject& object = World().GetScene().CreateGameObject("ZelAnalyticsController");
  return object.AddComponent<ZelkorAnalytics::ZelAnalyticsController>(settings);
}

ZelkorGMAppsFlyer::ZelGMAppsFlyerController& AnalyticsTest::CreateAppsFlyerController(
    const ZelkorAnalytics::AnalyticsSettings& settings) {
  engine::GameObject& object = World().GetScene().CreateGameObject("ZelGMAppsFlyerController");
  return object.AddComponent<ZelkorGMAppsFlyer::ZelGMAppsFlyerController>(settings);
}

ZelkorAnalytics::AnalyticsSettings AnalyticsTest::AttributionSettings(std::string_view conversionJson) {
  ZelkorAnalytics::AnalyticsSettings settings;
  settings.conversionDataDelaySeconds = 1.0F;
  if (!conversionJson.empty()) {
    // The counter is raised before use, giving conversion-1.json, then conversion-2.json, so
    // settings made for a second run do not overwrite the file of the first.
    settings.conversionDataFile = _analyticsDir / ("conversion-" + std::to_string(++_conversionFiles) + ".json");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the settings are handed out.
    std::ofstream(settings.conversionDataFile, std::ios::binary) << conversionJson;
  }
  return settings;
}

std::vector<ZelkorUtils::JsonMap> AnalyticsTest::Records(std::string_view service, std::string_view call) const {
  std::vector<ZelkorUtils::JsonMap> matching;
  // Bound as a non-const reference so that a matching record can be moved out instead of copied.
  for (ZelkorUtils::JsonMap& record : AnalyticsLog::ReadAll()) {
    if (Member(record, "service") != service) continue;
    // An empty call matches every call of the service.
    if (!call.empty() && Member(record, "call") != call) continue;
    matching.push_back(std::move(record));
  }
  return matching;
}

std::vector<std::string> AnalyticsTest::DesignEventIds() const {
  std::vector<std::string> ids;
  for (const ZelkorUtils::JsonMap& record : Records("GameAnalytics", "NewDesignEvent")) {
    ids.push_back(Member(record, "eventId"));
  }
  return ids;
}

std::vector<std::string> AnalyticsTest::CustomEventNames() const {
  std::vector<std::string> names;
  for (const ZelkorUtils::JsonMap& record : Records("EngineAnalytics", "CustomEvent")) {
    names.push_back(Member(record, "eventName"));
  }
  return names;
}

std::vector<std::string> AnalyticsTest::AttributionEventNames() const {
  std::vector<std::string> names;
  for (const ZelkorUtils::JsonMap& record : Records("AppsFlyer", "sendEvent")) {
    names.push_back(Member(record, "eventName"));
  }
  return names;
}

std::string AnalyticsTest::AnalyticsLogText() const {
  const auto file = AnalyticsLog::FilePath();
  // Without a file path the result is empty text, the same as for an empty log.
  if (!file) return {};
  std::ifstream in(*file, std::ios::binary);
  std::string text;
  std::string line;
  while (std::getline(in, line)) text += line + '\n';
  return text;
}

// A missing member and a member holding empty text give the same result; use Find where the
// difference matters.
std::string Member(const ZelkorUtils::JsonMap& record, std::string_view key) {
  const ZelkorUtils::JsonValue* value = record.Find(key);
  return value == nullptr ? std::string() : value->ToText();
}

}  // namespace quendra::analyticstest
