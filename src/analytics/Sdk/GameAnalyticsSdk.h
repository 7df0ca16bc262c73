#pragma once
// GameAnalyticsSdk: our stand-in for the GameAnalytics service's SDK, with the
// three operations the analytics connector uses: set a custom user id,
// initialize, and send a design event by its hierarchical id.
//
// Design events sent before Initialize are held and recorded, in order, when
// Initialize runs, so that every recorded event carries the user id it was
// sent for. Every call is recorded in the analytics log (service
// "GameAnalytics"). Main thread.

#include <string>
#include <vector>

namespace ZelkorAnalytics::Sdk {

class GameAnalyticsSdk {
 public:
  /// Name of this service in the analytics log.
  static constexpr const char* ServiceName = "GameAnalytics";

  /// Static class; not constructible.
  GameAnalyticsSdk() = delete;

  /// Sets the user id later events are attributed to.
  static void SetCustomId(const std::string& customId);
  /// Starts the SDK; events held until now are recorded. Later calls do nothing.
  static void Initialize();
  /// Sends a design event with its hierarchical id ("Part1:Part2:…").
  static void NewDesignEvent(const std::string& eventId);

  /// Whether Initialize has run.
  static bool IsInitialized();
  /// The custom user id; empty until set.
  static const std::string& CustomId();
  /// Every design event id sent since start (or Reset), in order, held ones included.
  static const std::vector<std::string>& SentDesignEvents();

  /// Forgets the state, as at process start (tests).
  static void Reset();

 private:
  static void Record(const std::string& eventId);
};

}  // namespace ZelkorAnalytics::Sdk
