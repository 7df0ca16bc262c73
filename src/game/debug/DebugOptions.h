#pragma once
// The testers' options: build information, the player's level and league,
// the A/B test attributes, two analytics test events and resets of the saved
// data, listed by the debug options panel (DebugOptionsPanel) by category.
//
// Entries() describes every property and operation the way the panel shows
// it: category, display name, sort order, and whether it is a read-only text,
// an integer field or a button. Nothing in the game reads these options.
// Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "game/screens/leaderboard/LeagueData.h"

namespace CpiTemplate::Game::Scripts {

/// How the panel shows an entry.
enum class DebugOptionKind { ReadOnlyText, IntegerField, Button };

/// One entry of the options container, as the panel lists it.
struct DebugOption {
  /// The category it is grouped under.
  std::string Category;
  /// The member's own name.
  std::string Name;
  /// The shown name: the display name when one is given, else Name.
  std::string DisplayName;
  /// Order within the category (smaller first, then declaration order).
  int Sort = 0;
  DebugOptionKind Kind = DebugOptionKind::ReadOnlyText;
  /// The text of a read-only entry.
  std::function<std::string()> Text;
  /// The value of an integer field.
  std::function<int()> Get;
  /// Writes an integer field.
  std::function<void(int)> Set;
  /// What a button does.
  std::function<void()> Invoke;
};

class DebugOptions {
 public:
  /// The one instance, made at first use.
  static DebugOptions& Current();

  /// The change notification (sender, property name); none of the properties here raise it.
  engine::Event<DebugOptions*, const std::string&> PropertyChanged;

  /// Every entry, categories in their order, each category's entries by sort order.
  std::vector<DebugOption> Entries();

  // "Jenkins Informations"
  std::string ItemName() const;
  std::string BuildNumber() const;
  /// The build parameters, one a line.
  std::string BuildParameters() const;
  // "Player Settings Informations"
  std::string BundleIdentifier() const;
  std::string BundleVersion() const;
  std::string BundleVersionCode() const;
  // "GamePlay"
  /// The GM player id, or "Not Initialized yet." before the handshake gave one.
  std::string PlayerId() const;
  /// "GM : " and the GM service's base address.
  std::string ConnectedServer() const;
  int Level() const;
  void SetLevel(int level);
  // "AbTest"
  int AbTestId() const;
  void SetAbTestId(int id);
  int AbTestGroup() const;
  void SetAbTestGroup(int group);
  /// Reports the current A/B id and group; only once the report succeeds are the saved data cleared and the game quit.
  void UpdateAbTest();
  /// The same with id 0 and group 0.
  void ClearAbTest();
  // "AnalyticsTest"
  /// "True" or "False": whether the engine's own analytics service is enabled.
  std::string IsEngineAnalyticsEnabled() const;
  /// Reports "Test Event 1" with "TestKey1" = "TestValue1" and "TestKey2" = 33.
  void SendStringAndIntParameter();
  /// Reports "Test Event 2" with "TestKey1" = "TestValue1" and "TestKey2" = "TestValue2".
  void SendOnlyStringParameter();
  // "Device Options"
  /// Clears every saved key and quits.
  void ClearDevicePrefs();
  // "Leaderboard"
  /// The game-over panel's league table as text; empty while there is no game-over panel with one.
  std::string LeagueData() const;
  int League() const;
  void SetLeague(int league);
  int PositionInTheLeague() const;
  void SetPositionInTheLeague(int position);

  /// The text of a league table ("\nLeague Name: ...", competitors, min and max progress per league).
  static std::string FormatLeagueData(const std::vector<ZelkorFakeLeaderboard::Scripts::LeagueData>& leagues);
  /// Replaces what clearing the saved data and quitting does (the game's host also keeps them clear at exit).
  void SetClearAndQuit(std::function<void()> clearAndQuit) { _clearAndQuit = std::move(clearAndQuit); }

 private:
  void ReportAbTest(int id, int group);
  void ClearAndQuit();

  std::function<void()> _clearAndQuit;
};

}  // namespace CpiTemplate::Game::Scripts
