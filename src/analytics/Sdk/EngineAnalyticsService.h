#pragma once
// EngineAnalyticsService: our stand-in for the engine's own analytics
// service: an enabled flag, a display name, and custom events with a name and
// a parameter map. While disabled, custom events are refused. Every accepted
// event is recorded in the analytics log (service "EngineAnalytics"). Main thread.

#include <string>
#include <string_view>

#include "analytics/AnalyticsParameters.h"

namespace ZelkorAnalytics::Sdk {

class EngineAnalyticsService {
 public:
  /// Name of this service in the analytics log.
  static constexpr const char* ServiceName = "EngineAnalytics";

  /// Static class; not constructible.
  EngineAnalyticsService() = delete;

  /// Whether the service is enabled (true unless switched off).
  static bool Enabled();
  /// Switches the service on or off.
  static void SetEnabled(bool enabled);
  /// The service's display name, "Engine Analytics".
  static std::string DisplayName();
  /// Sends a custom event; false (and nothing recorded) while the service is disabled.
  static bool CustomEvent(std::string_view eventName, const AnalyticsParameters& parameters);

  /// Enabled again, as at process start (tests).
  static void Reset();
};

}  // namespace ZelkorAnalytics::Sdk
