#pragma once
// ZelAnalyticsConnectorBase: one analytics service behind the analytics hub.
//
// A connector subscribes its InitializeConnector to the hub's
// AnalyticsControllerInitialized when it is constructed; the base
// initialization subscribes Report to ReportSent, so a connector hears
// reports only from its initialization on. Destroying a connector removes
// both subscriptions, and callbacks it left waiting elsewhere (on the GM
// handshake) are dropped. Main thread.

#include <memory>
#include <optional>
#include <string>

#include "analytics/AnalyticsParameters.h"
#include "runtime/ZelLog.h"

namespace ZelkorAnalytics {

class ZelAnalyticsConnectorBase {
 public:
  /// Subscribes InitializeConnector to ZelAnalyticsController::AnalyticsControllerInitialized.
  ZelAnalyticsConnectorBase();
  /// Removes this connector's subscriptions.
  virtual ~ZelAnalyticsConnectorBase();
  ZelAnalyticsConnectorBase(const ZelAnalyticsConnectorBase&) = delete;
  ZelAnalyticsConnectorBase& operator=(const ZelAnalyticsConnectorBase&) = delete;

  /// The service's name; empty for the base.
  virtual std::string ConnectorName() const;
  /// Starts listening to ZelAnalyticsController::ReportSent.
  virtual void InitializeConnector();
  /// Hands one report to the service; the base only logs it.
  virtual void Report(const std::string& eventName, std::optional<float> valueToSum,
                      const AnalyticsParameters& parameters);

  /// "[ZelAnalyticsConnectorBase]" at Debug level, shared by every connector.
  static const ZelkorLog::ZelLog& Log();

 protected:
  /// Expires when this connector is destroyed; callbacks left elsewhere hold it weakly.
  std::weak_ptr<void> Lifetime() const { return _lifetime; }

 private:
  std::shared_ptr<int> _lifetime = std::make_shared<int>(0);
};

}  // namespace ZelkorAnalytics
