#pragma once
// The analytics tests' fixture: the GM tests' fixture (test world stepped by
// hand, key-value store in a temporary folder, GM dev server on loopback) plus
// the analytics log in a temporary folder, helpers that put the analytics and
// attribution controllers into the scene, and readers of what the service
// layers recorded. At teardown, no console line and no analytics record may
// hold the attribution developer key.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "TempDir.h"
#include "analytics/AnalyticsSettings.h"
#include "gm/GmTestFixture.h"
#include "utils/JsonMap.h"

namespace ZelkorAnalytics {
class ZelAnalyticsController;
}
namespace ZelkorGMAppsFlyer {
class ZelGMAppsFlyerController;
}

namespace quendra::analyticstest {

/// The attribution developer key every test runs with (the configured default).
inline constexpr const char* kDevKey = "Qz7pLwN3hTk9RbVx2cYdMf";

class AnalyticsTest : public gmtest::GmTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Simulates a new process on the same device (see GmTest::Restart); analytics state goes too,
  /// the analytics log and the key-value store stay.
  void RestartProcess();

  /// Puts the analytics hub into the scene; its creation runs now.
  ZelkorAnalytics::ZelAnalyticsController& CreateAnalyticsController(
      const ZelkorAnalytics::AnalyticsSettings& settings = {});
  /// Puts the attribution controller into the scene; its start runs with the next frame.
  ZelkorGMAppsFlyer::ZelGMAppsFlyerController& CreateAppsFlyerController(
      const ZelkorAnalytics::AnalyticsSettings& settings);
  ZelkorGMAppsFlyer::ZelGMAppsFlyerController& CreateAppsFlyerController() {
    return CreateAppsFlyerController(AttributionSettings());
  }
  /// Settings delivering conversionJson (none: an organic install) 1 s of real time after the start.
  ZelkorAnalytics::AnalyticsSettings AttributionSettings(std::string_view conversionJson = {});

  /// The analytics records of service (and call, when given), oldest first.
  std::vector<ZelkorUtils::JsonMap> Records(std::string_view service, std::string_view call = {}) const;
  /// The design event ids GameAnalytics recorded, in order.
  std::vector<std::string> DesignEventIds() const;
  /// The custom event names the engine's analytics service recorded, in order.
  std::vector<std::string> CustomEventNames() const;
  /// The names of the attribution events recorded, in order.
  std::vector<std::string> AttributionEventNames() const;
  /// The whole analytics log as text.
  std::string AnalyticsLogText() const;

 private:
  static void ResetAnalytics();
  test::TempDir _analyticsDir;
  int _conversionFiles = 0;
};

/// A member of a record as text ("" when absent; maps and lists as JSON).
std::string Member(const ZelkorUtils::JsonMap& record, std::string_view key);

}  // namespace quendra::analyticstest
