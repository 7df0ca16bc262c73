/*
 * Forwards each hub report to the engine's analytics service as a custom event, provided the
 * service is enabled when the connector initializes.
 */
#include "analytics/ZelEngineAnalyticsConnector.h"

#include "analytics/Sdk/EngineAnalyticsService.h"

namespace ZelkorAnalytics {

using Sdk::EngineAnalyticsService;

std::string ZelEngineAnalyticsConnector::ConnectorName() const { return EngineAnalyticsService::DisplayName(); }

void ZelEngineAnalyticsConnector::InitializeConnector() {
  // Leaving before the base call means there is no subscription to ReportSent. Enabling the
  // service later does not change that unless this method runs again.
  if (!EngineAnalyticsService::Enabled()) {
    Log().Error("ENGINE ANALYTICS SERVICE IS DISABLED! IT MUST BE ENABLED TO SEND ANALYTICS EVENTS.");
    return;
  }
  ZelAnalyticsConnectorBase::InitializeConnector();
}

void ZelEngineAnalyticsConnector::Report(const std::string& eventName, std::optional<float> valueToSum,
                                         const AnalyticsParameters& parameters) {
  ZelAnalyticsConnectorBase::Report(eventName, valueToSum, parameters);
  Log().Debug("Sending a new custom event to " + EngineAnalyticsService::DisplayName() + ": " + eventName);
  // The service refuses only while it is disabled, so for a listening connector this means it was
  // switched off after initialization. The event is not kept for another try.
  if (!EngineAnalyticsService::CustomEvent(eventName, parameters)) {
    Log().Error("The custom event " + eventName + " was refused by " + EngineAnalyticsService::DisplayName() + ".");
  }
}

}  // namespace ZelkorAnalytics
