/*
 * Connects a connector to the hub in two stages: construction subscribes it to the hub's
 * initialization event, and that event's handler subscribes it to reports. Derived connectors step
 * in by overriding the handlers, and can refuse to listen by not calling the base initialization.
 */
#include "analytics/ZelAnalyticsConnectorBase.h"

#include <fmt/format.h>

#include "analytics/ZelAnalyticsController.h"

namespace ZelkorAnalytics {

ZelAnalyticsConnectorBase::ZelAnalyticsConnectorBase() {
  // The pointer names the base method, but a call through it dispatches virtually, so a derived
  // override runs when the event is raised.
  ZelAnalyticsController::AnalyticsControllerInitialized.Subscribe(this,
                                                                   &ZelAnalyticsConnectorBase::InitializeConnector);
}

ZelAnalyticsConnectorBase::~ZelAnalyticsConnectorBase() {
  // Both events are static and not tied to this object's life, so its subscriptions have to go
  // with it.
  ZelAnalyticsController::AnalyticsControllerInitialized.UnsubscribeAll(this);
  ZelAnalyticsController::ReportSent.UnsubscribeAll(this);
}

const ZelkorLog::ZelLog& ZelAnalyticsConnectorBase::Log() {
  static const ZelkorLog::ZelLog log("ZelAnalyticsConnectorBase", ZelkorLog::DebugLevels::Debug);
  return log;
}

std::string ZelAnalyticsConnectorBase::ConnectorName() const { return {}; }

void ZelAnalyticsConnectorBase::InitializeConnector() {
  Log().Debug(fmt::format("Connector for {0} initializing.", ConnectorName()));
  ZelAnalyticsController::ReportSent.Subscribe(this, &ZelAnalyticsConnectorBase::Report);
  Log().Debug(fmt::format("{0} Connector listening...", ConnectorName()));
}

void ZelAnalyticsConnectorBase::Report(const std::string& eventName, std::optional<float> /*valueToSum*/,
                                       const AnalyticsParameters& /*parameters*/) {
  Log().Debug("Trying to send custom event report with " + eventName);
}

}  // namespace ZelkorAnalytics
