#pragma once
// ZelEngineAnalyticsConnector: the analytics hub's connector to the engine's
// own analytics service, which takes each report as a custom event with its
// name and parameter map. When the service is disabled at initialization the
// connector logs an error and never listens, so every report is dropped.
// Main thread.

#include <optional>
#include <string>

#include "analytics/AnalyticsParameters.h"
#include "analytics/ZelAnalyticsConnectorBase.h"

namespace ZelkorAnalytics {

class ZelEngineAnalyticsConnector final : public ZelAnalyticsConnectorBase {
 public:
  /// The display name of the engine's analytics service.
  std::string ConnectorName() const override;
  /// Listens to reports when the engine's analytics service is enabled; logs an error otherwise.
  void InitializeConnector() override;
  /// Sends the report as a custom event; valueToSum is not used.
  void Report(const std::string& eventName, std::optional<float> valueToSum,
              const AnalyticsParameters& parameters) override;
};

}  // namespace ZelkorAnalytics
