/*
 * Builds the list of debug entries and carries out what they do. Each entry is plain data plus
 * callbacks into the single DebugOptions instance, so a value is fetched when its callback runs,
 * not when the list is made. Getters and setters pass through to the build buffers, the player
 * data, the remote configuration and the game-over panel. The A/B test buttons and the device
 * reset share one ending, ClearAndQuit, which the A/B test path reaches only after a successful
 * report.
 */
#include "game/debug/DebugOptions.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "analytics/Sdk/EngineAnalyticsService.h"
#include "analytics/ZelAnalyticsController.h"
#include "game/flow/models/BuildInfo.h"
#include "game/flow/models/PlayerData.h"
#include "game/screens/leaderboard/LeaderboardTableElement.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmConfig.h"
#include "gm/ZelGmReporting.h"
#include "navigation/Nav.h"
#include "navigation/PanelManager.h"
#include "navigation/PanelView.h"

namespace CpiTemplate::Game::Scripts {
namespace {

using ::Game::Scripts::Models::JenkinsBuffer;
using ::Game::Scripts::Models::PlayerData;
using ::Game::Scripts::Models::ProjectSettingsBuffer;

// Base for the other two builders as well: it fills in the naming fields and falls back to name
// when displayName is null.
DebugOption Text(const char* category, const char* name, const char* displayName, std::function<std::string()> text) {
  DebugOption o;
  o.Category = category;
  o.Name = name;
  o.DisplayName = displayName != nullptr ? displayName : name;
  o.Kind = DebugOptionKind::ReadOnlyText;
  o.Text = std::move(text);
  return o;
}

// Starts from a text entry with an empty Text callback, then changes the kind, so code reading the
// entry must look at Kind before choosing which callback to call.
DebugOption Field(const char* category, const char* name, const char* displayName, std::function<int()> get,
                  std::function<void(int)> set) {
  DebugOption o = Text(category, name, displayName, {});
  o.Kind = DebugOptionKind::IntegerField;
  o.Get = std::move(get);
  o.Set = std::move(set);
  return o;
}

// Of the three builders only this one sets Sort; entries from the others keep the default.
DebugOption Button(const char* category, const char* name, const char* displayName, int sort,
                   std::function<void()> invoke) {
  DebugOption o = Text(category, name, displayName, {});
  o.Kind = DebugOptionKind::Button;
  o.Sort = sort;
  o.Invoke = std::move(invoke);
  return o;
}

}  // namespace

// The instance is created on the first call and lives until the program ends, which keeps the this
// pointers captured by its entries valid however long a caller holds the list.
DebugOptions& DebugOptions::Current() {
  static DebugOptions current;
  return current;
}

// Returns a fresh list on every call, with callbacks that capture this. The category strings
// double as grouping keys, so entries meant to appear together must use the same constant.
std::vector<DebugOption> DebugOptions::Entries() {
  constexpr const char* kJenkins = "Jenkins Informations";
  constexpr const char* kPlayerSettings = "Player Settings Informations";
  constexpr const char* kGamePlay = "GamePlay";
  constexpr const char* kAbTest = "AbTest";
  constexpr const char* kAnalytics = "AnalyticsTest";
  constexpr const char* kDevice = "Device Options";
  constexpr const char* kLeaderboard = "Leaderboard";
  std::vector<DebugOption> entries{
      Text(kJenkins, "ItemName", nullptr, [this] { return ItemName(); }),
      Text(kJenkins, "BuildNumber", nullptr, [this] { return BuildNumber(); }),
      Text(kJenkins, "BuildParameters", nullptr, [this] { return BuildParameters(); }),
      Text(kPlayerSettings, "BundleIdentifier", nullptr, [this] { return BundleIdentifier(); }),
      Text(kPlayerSettings, "BundleVersion", nullptr, [this] { return BundleVersion(); }),
      Text(kPlayerSettings, "BundleVersionCode", nullptr, [this] { return BundleVersionCode(); }),
      Text(kGamePlay, "PlayerId", "PlayerId", [this] { return PlayerId(); }),
      Text(kGamePlay, "ConnectedServer", "ConnectedServer", [this] { return ConnectedServer(); }),
      Field(kGamePlay, "Level", "Level", [this] { return Level(); }, [this](int v) { SetLevel(v); }),
      Field(kAbTest, "AbTestId", "ABTestId", [this] { return AbTestId(); }, [this](int v) { SetAbTestId(v); }),
      Field(kAbTest, "AbTestGroup", "ABTestGroup", [this] { return AbTestGroup(); },
            [this](int v) { SetAbTestGroup(v); }),
      Button(kAbTest, "UpdateAbTest", "Update AbTest", 6, [this] { UpdateAbTest(); }),
      Button(kAbTest, "ClearAbTest", "Clear AbTest", 7, [this] { ClearAbTest(); }),
      Text(kAnalytics, "IsEngineAnalyticsEnabled", nullptr, [this] { return IsEngineAnalyticsEnabled(); }),
      Button(kAnalytics, "SendStringAndIntParameter", "SendStringAndIntParameter", 0,
             [this] { SendStringAndIntParameter(); }),
      Button(kAnalytics, "SendOnlyStringParameter", "SendOnlyStringParameter", 0,
             [this] { SendOnlyStringParameter(); }),
      Button(kDevice, "ClearDevicePrefs", nullptr, 0, [this] { ClearDevicePrefs(); }),
      Text(kLeaderboard, "LeagueData", "LeagueData", [this] { return LeagueData(); }),
      Field(kLeaderboard, "League", "League", [this] { return League(); }, [this](int v) { SetLeague(v); }),
      Field(kLeaderboard, "PositionInTheLeague", "PositionInTheLeague", [this] { return PositionInTheLeague(); },
            [this](int v) { SetPositionInTheLeague(v); }),
  };
  // Categories keep their first appearance; within one, the sort order decides, then declaration order.
  std::vector<std::string> categories;
  // Collects each category once, in order of appearance. The comparator below relies on finding
  // every entry's category here.
  for (const auto& e : entries) {
    if (std::find(categories.begin(), categories.end(), e.Category) == categories.end()) categories.push_back(e.Category);
  }
  // The position of a category in the list serves as its rank, so "Jenkins Informations" comes
  // before "GamePlay" whatever the alphabet says. The sort has to be stable: the two analytics
  // buttons both have Sort 0 and would otherwise be free to swap.
  std::stable_sort(entries.begin(), entries.end(), [&](const DebugOption& a, const DebugOption& b) {
    const auto ca = std::find(categories.begin(), categories.end(), a.Category);
    const auto cb = std::find(categories.begin(), categories.end(), b.Category);
    return ca != cb ? ca < cb : a.Sort < b.Sort;
  });
  return entries;
}

std::string DebugOptions::ItemName() const { return JenkinsBuffer::ItemName; }
std::string DebugOptions::BuildNumber() const { return JenkinsBuffer::BuildNumber; }

// Puts each comma-separated parameter on its own line, so "a=1,b=2" is shown as two lines. The
// replacement is done on a copy, and the buffer keeps its commas.
std::string DebugOptions::BuildParameters() const {
  std::string text = JenkinsBuffer::BuildParameters;
  std::replace(text.begin(), text.end(), ',', '\n');
  return text;
}

std::string DebugOptions::BundleIdentifier() const {
  // The identifier comes from the running application, unlike the two version texts, which come
  // from the settings buffer; with no current world the text is empty.
  engine::World* world = engine::World::TryCurrent();
  return world != nullptr ? world->GetApplication().Identifier() : std::string();
}

std::string DebugOptions::BundleVersion() const { return ProjectSettingsBuffer::BundleVersion; }
std::string DebugOptions::BundleVersionCode() const { return ProjectSettingsBuffer::BundleVersionCode; }

std::string DebugOptions::PlayerId() const {
  const std::int64_t id = ZelkorGM::ZelGm::PlayerId();
  // An id of 0 stands for a player not yet known and is shown as a message instead of a number.
  return id == 0 ? std::string("Not Initialized yet.") : fmt::format("{0}", id);
}

std::string DebugOptions::ConnectedServer() const { return std::string("GM") + " : " + ZelkorGM::ZelGm::ZelGmTrackerUrl(); }

int DebugOptions::Level() const { return PlayerData::Instance().PlayerLevel(); }
void DebugOptions::SetLevel(int level) { PlayerData::Instance().SetPlayerLevel(level); }

// Reads 0 when there is no configuration, which looks the same as a configured id of 0.
int DebugOptions::AbTestId() const {
  const ZelkorGM::ZelGmConfig* config = ZelkorGM::ZelGm::Config();
  return config != nullptr ? config->AbTestId : 0;
}

// Changes only the configuration object and sends nothing; UpdateAbTest reports the value. With no
// configuration the input is dropped and the getter goes on returning 0.
void DebugOptions::SetAbTestId(int id) {
  if (ZelkorGM::ZelGmConfig* config = ZelkorGM::ZelGm::Config()) config->AbTestId = id;
}

int DebugOptions::AbTestGroup() const {
  const ZelkorGM::ZelGmConfig* config = ZelkorGM::ZelGm::Config();
  return config != nullptr ? config->AbTestGroup : 0;
}

void DebugOptions::SetAbTestGroup(int group) {
  if (ZelkorGM::ZelGmConfig* config = ZelkorGM::ZelGm::Config()) config->AbTestGroup = group;
}

// Reports whatever the two fields hold now, so set both before pressing it. With no configuration
// both read 0 and the report equals the one from ClearAbTest.
void DebugOptions::UpdateAbTest() { ReportAbTest(AbTestId(), AbTestGroup()); }

void DebugOptions::ClearAbTest() { ReportAbTest(0, 0); }

// Common path of both A/B test buttons. The outcome arrives through the callback, so nothing is
// wiped at the time of the call; without a reporting object it returns with no effect.
void DebugOptions::ReportAbTest(int id, int group) {
  ZelkorGM::ZelGmReporting* reporting = ZelkorGM::ZelGm::Reporting();
  if (reporting == nullptr) return;
  // A report that fails (or is never sent, before the handshake) leaves the saved data and the game as they are.
  reporting->UpdateAbTestAttributes(id, group, [this](bool ok) {
    if (ok) ClearAndQuit();
  });
}

std::string DebugOptions::IsEngineAnalyticsEnabled() const {
  return ZelkorAnalytics::Sdk::EngineAnalyticsService::Enabled() ? "True" : "False";
}

// Sends a sample event that mixes value types, a string and the integer 33; its sibling below
// sends two strings under the same keys and a different event name.
void DebugOptions::SendStringAndIntParameter() {
  ZelkorUtils::JsonMap parameters;
  parameters.Set("TestKey1", ZelkorUtils::JsonValue("TestValue1"));
  parameters.Set("TestKey2", ZelkorUtils::JsonValue(33));
  ZelkorAnalytics::ZelAnalyticsController::Report("Test Event 1", std::nullopt, parameters);
}

void DebugOptions::SendOnlyStringParameter() {
  ZelkorUtils::JsonMap parameters;
  parameters.Set("TestKey1", ZelkorUtils::JsonValue("TestValue1"));
  parameters.Set("TestKey2", ZelkorUtils::JsonValue("TestValue2"));
  ZelkorAnalytics::ZelAnalyticsController::Report("Test Event 2", std::nullopt, parameters);
}

void DebugOptions::ClearDevicePrefs() { ClearAndQuit(); }

// When the _clearAndQuit hook is set it replaces both steps, so neither the preferences nor the
// application is touched here. Otherwise the preferences are deleted before the quit request, and
// they are deleted even when there is no current world to quit.
void DebugOptions::ClearAndQuit() {
  if (_clearAndQuit) {
    _clearAndQuit();
    return;
  }
  engine::PlayerPrefs::DeleteAll();
  if (engine::World* world = engine::World::TryCurrent()) world->GetApplication().Quit();
}

// Each link from panel manager to league table may be absent, and any gap gives an empty text. The
// definition is checked before the view is requested, so that order must stay.
std::string DebugOptions::LeagueData() const {
  ZelkorNavigation::PanelManager* panels = ZelkorNavigation::Nav::Panel();
  // Asked every frame the panel is drawn: an undefined panel is no error worth a log line each time.
  if (panels == nullptr || !panels->Definitions().ContainsKey("GameOverPanel")) return {};
  ZelkorNavigation::PanelView* view = panels->GetPanelView("GameOverPanel");
  if (view == nullptr) return {};
  // The game-over panel is the one that holds the league table.
  const auto* table =
      view->GetGameObject().GetComponentInChildren<ZelkorFakeLeaderboard::UI::LeaderboardTableElement>(true);
  return table != nullptr ? FormatLeagueData(table->LeagueData()) : std::string();
}

// Each league's block begins and ends with a line break, which leaves one blank line between
// neighbours and one line break at either end of the text. An empty list gives an empty string.
std::string DebugOptions::FormatLeagueData(const std::vector<ZelkorFakeLeaderboard::Scripts::LeagueData>& leagues) {
  std::string text;
  for (const auto& league : leagues) {
    text += "\nLeague Name: " + league.LeagueName;
    text += fmt::format("\nTotal Competitors: {0}", league.PlayerCount);
    text += fmt::format("\nMin Progress: {0}", league.MINProgressAmount);
    text += fmt::format("\nMax Progress: {0}\n", league.MAXProgressAmount);
  }
  return text;
}

// The league and the position are separate values in the player data; setting one here does not
// write the other.
int DebugOptions::League() const { return PlayerData::Instance().LeaderboardLeagueIndex(); }
void DebugOptions::SetLeague(int league) { PlayerData::Instance().SetLeaderboardLeagueIndex(league); }
int DebugOptions::PositionInTheLeague() const { return PlayerData::Instance().LeaderboardPosition(); }
void DebugOptions::SetPositionInTheLeague(int position) { PlayerData::Instance().SetLeaderboardPosition(position); }

}  // namespace CpiTemplate::Game::Scripts
