/*
 * Gates custom events behind one process-wide enabled flag and writes the accepted ones to the
 * analytics log, while the flag's setter and the reset work on that same flag.
 */
#include "analytics/Sdk/EngineAnalyticsService.h"

#include "analytics/Sdk/AnalyticsLog.h"
#include "utils/JsonValue.h"

namespace ZelkorAnalytics::Sdk {
namespace {

bool& EnabledFlag() {
  static bool enabled = true;
  return enabled;
}

}  // namespace

bool EngineAnalyticsService::Enabled() { return EnabledFlag(); }

void EngineAnalyticsService::SetEnabled(bool enabled) { EnabledFlag() = enabled; }

std::string EngineAnalyticsService::DisplayName() { return "Engine Analytics"; }

bool EngineAnalyticsService::CustomEvent(std::string_view eventName, const AnalyticsParameters& parameters) {
  if (!Enabled()) return false;
  // Without a parameter map a default-constructed JsonValue is recorded, so the log entry has a
  // "parameters" member either way.
  ZelkorUtils::JsonValue recorded = parameters ? ZelkorUtils::JsonValue(*parameters) : ZelkorUtils::JsonValue();
  AnalyticsLog::Append(ServiceName, "CustomEvent", {{"eventName", eventName}, {"parameters", std::move(recorded)}});
  return true;
}

void EngineAnalyticsService::Reset() { EnabledFlag() = true; }

}  // namespace ZelkorAnalytics::Sdk
