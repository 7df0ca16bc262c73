#pragma once
// ZelGameAnalyticsConnector: the analytics hub's connector to the
// GameAnalytics service. It turns each report into one hierarchical design
// event id (MapDictionaryToHierarchyString) and sends it once the GM
// handshake has succeeded, so that the service's user id is the GM player id:
// the SDK is initialized with that id on the handshake, and reports made
// before it wait for it. A run that never completes the handshake sends
// nothing to GameAnalytics. Main thread.

#include <cstddef>
#include <optional>
#include <string>

#include "analytics/AnalyticsParameters.h"
#include "analytics/ZelAnalyticsConnectorBase.h"

namespace ZelkorAnalytics {

class ZelGameAnalyticsConnector final : public ZelAnalyticsConnectorBase {
 public:
  /// Parameters past this many are left out of the design event id.
  static constexpr std::size_t MaxHierarchyParameters = 4;

  /// "Game Analytics".
  std::string ConnectorName() const override;
  /// Listens to reports at once; initializes the SDK once the GM handshake has succeeded.
  void InitializeConnector() override;
  /// Sends the report's design event once the GM handshake has succeeded; valueToSum is not used.
  void Report(const std::string& eventName, std::optional<float> valueToSum,
              const AnalyticsParameters& parameters) override;

  /// The design event id: eventName, then ":" key "_" value for at most the first four
  /// parameters in the map's order (a none value adds nothing after the "_"). None and empty maps
  /// give the bare name; an empty map also logs that it was probably not meant.
  static std::string MapDictionaryToHierarchyString(const std::string& eventName,
                                                    const AnalyticsParameters& inputDictionary);
};

}  // namespace ZelkorAnalytics
