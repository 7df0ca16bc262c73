/*
 * Turns reports into design events for GameAnalytics, holding both the SDK start-up and each send
 * back in callbacks handed to ZelGm::DoAfterInitialized. Each callback carries the connector's
 * lifetime token and does nothing once the connector is gone. The event text is built inside the
 * callback, just before sending.
 */
#include "analytics/ZelGameAnalyticsConnector.h"

#include <fmt/format.h>

#include <string>

#include "analytics/Sdk/GameAnalyticsSdk.h"
#include "gm/ZelGm.h"
#include "utils/JsonValue.h"

namespace ZelkorAnalytics {

using ZelkorGM::ZelGm;

std::string ZelGameAnalyticsConnector::ConnectorName() const { return "Game Analytics"; }

void ZelGameAnalyticsConnector::InitializeConnector() {
  ZelAnalyticsConnectorBase::InitializeConnector();
  Log().Debug("Waiting for Game Master to initialize.");
  ZelGm::DoAfterInitialized([alive = Lifetime()] {
    if (alive.expired()) return;
    Log().Debug("Game Master initialized. Initializing the SDK.");
    // The id is set before Initialize, so the SDK starts with the player id already in place.
    Sdk::GameAnalyticsSdk::SetCustomId(std::to_string(ZelGm::PlayerId()));
    Log().Debug("Starting  to initialize the SDK");
    Log().Debug("Initializing the GameAnalytics SDK");
    Sdk::GameAnalyticsSdk::Initialize();
  });
}

void ZelGameAnalyticsConnector::Report(const std::string& eventName, std::optional<float> valueToSum,
                                       const AnalyticsParameters& parameters) {
  ZelAnalyticsConnectorBase::Report(eventName, valueToSum, parameters);
  // The name and parameters are captured by value because the callback may run after the caller's
  // references have ended.
  ZelGm::DoAfterInitialized([alive = Lifetime(), eventName, parameters] {
    if (alive.expired()) return;
    const std::string eventId = MapDictionaryToHierarchyString(eventName, parameters);
    Log().Debug("Game Analytics sending New Design Event");
    Sdk::GameAnalyticsSdk::NewDesignEvent(eventId);
  });
}

// Example: "end" with mode=easy and result=win gives "end:mode_easy:result_win". With five
// parameters the fifth is dropped, since the loop stops at taken == 4.
std::string ZelGameAnalyticsConnector::MapDictionaryToHierarchyString(const std::string& eventName,
                                                                      const AnalyticsParameters& inputDictionary) {
  std::string text = eventName;
  if (!inputDictionary) return text;
  if (inputDictionary->IsEmpty()) {
    Log().Debug(
        fmt::format("You have tried to send an event with empty parameters dictionary in {0} event. You "
                    "either forgot to add keys in that dictionary, or unnecessarily added that parameter "
                    "variable.",
                    eventName));
    return text;
  }
  std::size_t taken = 0;
  for (const auto& [key, value] : *inputDictionary) {
    if (taken == MaxHierarchyParameters) break;
    text += ':';
    text += key;
    text += '_';
    text += value.ToText();
    ++taken;
  }
  return text;
}

}  // namespace ZelkorAnalytics
