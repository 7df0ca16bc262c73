/*
 * Checks the entries offered by the debug options and what reading, writing or invoking them does.
 * Several tests take a list from Entries(), look an entry up by its internal name and call its
 * Get, Set or Invoke, then look for the effect in the player data, the analytics event or the
 * saved keys. The read-only texts are mostly asked from the options object directly. Both routes
 * work on the state that the fixture prepares, so a value written through an entry can be checked
 * in PlayerData.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DebugTestSave.h"
#include "analytics/ZelAnalyticsController.h"
#include "engine/core/GameObject.h"
#include "game/debug/DebugOptions.h"
#include "game/screens/leaderboard/LeaderboardTableElement.h"
#include "navigation/PanelManager.h"
#include "navigation/PanelView.h"
#include "game/flow/models/PlayerData.h"

namespace {

using CpiTemplate::Game::Scripts::DebugOption;
using CpiTemplate::Game::Scripts::DebugOptionKind;
using CpiTemplate::Game::Scripts::DebugOptions;
using ::Game::Scripts::Models::PlayerData;

// Searches by Name, which can differ from DisplayName: the button shown as "Update AbTest" is
// found as "UpdateAbTest". The result points into the given vector, so that vector must outlive
// it. An unknown name gives null, and the tests here dereference the result at once, so they must
// ask for names that exist.
const DebugOption* Find(const std::vector<DebugOption>& entries, const std::string& name) {
  for (const auto& e : entries) {
    if (e.Name == name) return &e;
  }
  return nullptr;
}

TEST_F(DebugTestSave, EveryEntryAppearsByCategoryWithItsDisplayNameInSortOrder) {
  struct Row {
    const char* category;
    const char* display;
    DebugOptionKind kind;
  };
  using K = DebugOptionKind;
  const std::vector<Row> expected{
      {"Jenkins Informations", "ItemName", K::ReadOnlyText},
      {"Jenkins Informations", "BuildNumber", K::ReadOnlyText},
      {"Jenkins Informations", "BuildParameters", K::ReadOnlyText},
      {"Player Settings Informations", "BundleIdentifier", K::ReadOnlyText},
      {"Player Settings Informations", "BundleVersion", K::ReadOnlyText},
      {"Player Settings Informations", "BundleVersionCode", K::ReadOnlyText},
      {"GamePlay", "PlayerId", K::ReadOnlyText},
      {"GamePlay", "ConnectedServer", K::ReadOnlyText},
      {"GamePlay", "Level", K::IntegerField},
      {"AbTest", "ABTestId", K::IntegerField},
      {"AbTest", "ABTestGroup", K::IntegerField},
      {"AbTest", "Update AbTest", K::Button},
      {"AbTest", "Clear AbTest", K::Button},
      {"AnalyticsTest", "IsEngineAnalyticsEnabled", K::ReadOnlyText},
      {"AnalyticsTest", "SendStringAndIntParameter", K::Button},
      {"AnalyticsTest", "SendOnlyStringParameter", K::Button},
      {"Device Options", "ClearDevicePrefs", K::Button},
      {"Leaderboard", "LeagueData", K::ReadOnlyText},
      {"Leaderboard", "League", K::IntegerField},
      {"Leaderboard", "PositionInTheLeague", K::IntegerField},
  };
  const auto entries = options.Entries();
  // The sizes must agree before the loop, which indexes both lists by the same position; a missing
  // or extra entry ends the test here.
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].display);
    EXPECT_EQ(entries[i].Category, expected[i].category);
    EXPECT_EQ(entries[i].DisplayName, expected[i].display);
    EXPECT_EQ(entries[i].Kind, expected[i].kind);
  }
  // The sort values agree with the table above: 6 puts the update button directly before the clear
  // button with 7.
  EXPECT_EQ(Find(entries, "ClearAbTest")->Sort, 7);
  EXPECT_EQ(Find(entries, "UpdateAbTest")->Sort, 6);
}

TEST_F(DebugTestSave, ReadOnlyEntriesShowTheBuildTheServerAndNoPlayerBeforeTheHandshake) {
  EXPECT_EQ(options.PlayerId(), "Not Initialized yet.");
  EXPECT_EQ(options.BuildParameters(),
            "Is Debug Mode: false\nIs Log Mode: false\nIs Local Mode: false\nIs App Bundle: True");
  EXPECT_EQ(options.ItemName(), "QuendraAndroid");
  EXPECT_EQ(options.BuildNumber(), "79");
  EXPECT_EQ(options.BundleVersion(), "1.0");
  EXPECT_EQ(options.BundleVersionCode(), "1");
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test; the server named after the prefix is left open and printed on failure.
  EXPECT_EQ(options.ConnectedServer().rfind("GM : ", 0), 0U) << options.ConnectedServer();
  // Either state is accepted; what is fixed is the capitalised spelling of the text.
  EXPECT_TRUE(options.IsEngineAnalyticsEnabled() == "True" || options.IsEngineAnalyticsEnabled() == "False");
  // Without a game-over panel there is no league table to show.
  EXPECT_EQ(options.LeagueData(), "");
}

TEST_F(DebugTestSave, IntegerFieldsReadAndWriteThePlayerDataWithItsBounds) {
  const auto entries = options.Entries();
  Find(entries, "Level")->Set(12);
  EXPECT_EQ(PlayerData::Instance().PlayerLevel(), 12);
  // The write of 0 is not refused but raised to 1: the previous value was 12, so a refused write
  // would have read back as 12.
  Find(entries, "Level")->Set(0);
  EXPECT_EQ(Find(entries, "Level")->Get(), 1) << "the player level's lower bound holds";
  Find(entries, "League")->Set(2);
  Find(entries, "PositionInTheLeague")->Set(40);
  EXPECT_EQ(PlayerData::Instance().LeaderboardLeagueIndex(), 2);
  EXPECT_EQ(PlayerData::Instance().LeaderboardPosition(), 40);
  // Before the GM client has a configuration the A/B fields read 0 and writing them does nothing.
  Find(entries, "AbTestId")->Set(5);
  EXPECT_EQ(Find(entries, "AbTestId")->Get(), 0);
}

// A league is given as name, total competitors, minimum and maximum progress. Its block starts and
// ends with a line break, so two leagues in a row are separated by one blank line. An empty list
// gives an empty text, the same result as having no table at all.
TEST_F(DebugTestSave, LeagueTableTextListsEveryLeague) {
  const std::vector<CpiTemplate::ZelkorFakeLeaderboard::Scripts::LeagueData> leagues{{"BRONZE", 300, 20, 40},
                                                                                      {"SILVER", 200, 10, 25}};
  EXPECT_EQ(DebugOptions::FormatLeagueData(leagues),
            "\nLeague Name: BRONZE\nTotal Competitors: 300\nMin Progress: 20\nMax Progress: 40\n"
            "\nLeague Name: SILVER\nTotal Competitors: 200\nMin Progress: 10\nMax Progress: 25\n");
  EXPECT_EQ(DebugOptions::FormatLeagueData({}), "");
}

// The league table is read from the panel registered as "GameOverPanel", once one with a table exists.
TEST_F(DebugTestSave, LeagueDataShowsTheGameOverPanelsLeagueTable) {
  auto& navigation = w.Scene().CreateGameObject("Panels");
  auto& panels = navigation.AddComponent<ZelkorNavigation::PanelManager>();
  EXPECT_EQ(options.LeagueData(), "") << "no game-over panel defined";

  auto& panelObject = w.Scene().CreateGameObject("GameOverPanel", &navigation.GetTransform());
  auto& view = panelObject.AddComponent<ZelkorNavigation::PanelView>();
  panels.AddDefinition("GameOverPanel", view);
  // The panel is switched off and stays off, so the table added below it later must be found
  // although its panel is not showing.
  panelObject.SetActive(false);
  EXPECT_EQ(options.LeagueData(), "") << "a game-over panel without a league table";

  auto& tableObject = w.Scene().CreateGameObject("Leaderboard", &panelObject.GetTransform());
  auto& table = tableObject.AddComponent<CpiTemplate::ZelkorFakeLeaderboard::UI::LeaderboardTableElement>();
  table._leagueData = {{"BRONZE", 300, 20, 40}};
  EXPECT_EQ(options.LeagueData(), "\nLeague Name: BRONZE\nTotal Competitors: 300\nMin Progress: 20\nMax Progress: 40\n");
}

TEST_F(DebugTestSave, AnalyticsTestButtonsReportTheirEvents) {
  std::vector<std::pair<std::string, ZelkorAnalytics::AnalyticsParameters>> sent;
  // The event belongs to the class and not to an object of this test, so the handler has to be
  // removed again by its token. It records the reports in order of arrival and checks that neither
  // carries the optional number.
  const auto token = ZelkorAnalytics::ZelAnalyticsController::ReportSent.Subscribe(
      [&](const std::string& name, std::optional<float> value, const ZelkorAnalytics::AnalyticsParameters& params) {
        EXPECT_FALSE(value.has_value());
        sent.emplace_back(name, params);
      });
  const auto entries = options.Entries();
  Find(entries, "SendStringAndIntParameter")->Invoke();
  Find(entries, "SendOnlyStringParameter")->Invoke();
  // Removed before the first assertion that can leave the test early; otherwise the handler would
  // stay subscribed with a reference to a list that no longer exists.
  ZelkorAnalytics::ZelAnalyticsController::ReportSent.Unsubscribe(token);
  ASSERT_EQ(sent.size(), 2U);
  EXPECT_EQ(sent[0].first, "Test Event 1");
  // The two events share their keys and differ in the type of TestKey2: the number 33 here, a
  // string in the second.
  EXPECT_EQ(sent[0].second, ZelkorUtils::JsonMap({{"TestKey1", "TestValue1"}, {"TestKey2", 33}}));
  EXPECT_EQ(sent[1].first, "Test Event 2");
  EXPECT_EQ(sent[1].second, ZelkorUtils::JsonMap({{"TestKey1", "TestValue1"}, {"TestKey2", "TestValue2"}}));
}

TEST_F(DebugTestSave, ClearDevicePrefsClearsEverySavedKeyAndQuits) {
  // The save must hold something first, or the count of 0 afterwards would prove nothing.
  ASSERT_GT(save.store->Count(), 0U);
  // The temporary list lives until the end of this statement, which is long enough for the entry
  // to be invoked. No frame is stepped afterwards, so both the clearing and the request to quit
  // have to happen within the call.
  Find(options.Entries(), "ClearDevicePrefs")->Invoke();
  EXPECT_EQ(save.store->Count(), 0U);
  EXPECT_TRUE(w.World().GetApplication().QuitRequested());
}

}  // namespace
