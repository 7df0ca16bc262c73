#pragma once
// A headless world with a temporary save (player data and the key-value
// store), the navigation managers and the common screens built by
// CommonScreensFactory; records every analytics report, reads the
// attribution events from a temporary analytics log, records the URLs handed
// to the platform's opener, and pins the network reachability.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "PlayerSave.h"
#include "TestWorld.h"
#include "analytics/AnalyticsParameters.h"
#include "game/flow/models/PlayerData.h"
#include "game/screens/common/CommonScreensFactory.h"
#include "navigation/Nav.h"
#include "utils/JsonMap.h"

namespace quendra::test {

class CommonScreensTest : public testing::Test {
 protected:
  using PlayerData = ::Game::Scripts::Models::PlayerData;
  using Factory = ::Game::ZelkorTemplates::UI::Common::Scripts::CommonScreensFactory;

  struct Report {
    std::string Name;
    ZelkorAnalytics::AnalyticsParameters Parameters;
  };

  CommonScreensTest();
  ~CommonScreensTest() override;

  /// Lets the GM client report itself initialized (the deferred reports run now).
  static void FinishGmHandshake();
  /// Pins the OS reachability: online or offline.
  static void SetOnline(bool online);
  /// The attribution events sent so far: records with "eventName" and the "eventValues" map.
  std::vector<ZelkorUtils::JsonMap> AttributionEvents() const;
  /// The analytics reports named name.
  std::vector<Report> AnalyticsReports(const std::string& name) const;
  /// The active overlay's content type ("" when none).
  std::string ActiveOverlay() const;
  /// The active popup's content type ("" when none).
  std::string ActivePopup() const;
  /// Runs frames for seconds of real time.
  void Seconds(float seconds) { w.Seconds(seconds); }

  TestWorld w;
  PlayerSave save;
  PlayerData& data = PlayerData::Instance();
  ZelkorNavigation::Nav* nav = nullptr;
  engine::GameObject* canvas = nullptr;
  Factory::Objects screens;
  std::vector<Report> reports;
  std::vector<std::string> openedUrls;

 private:
  engine::EventToken _reportToken;
};

/// A member of a map as text ("" when absent, numbers in decimal).
std::string Text(const ZelkorUtils::JsonMap& map, std::string_view key);

}  // namespace quendra::test
