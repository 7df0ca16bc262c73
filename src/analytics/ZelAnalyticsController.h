#pragma once
// ZelAnalyticsController: the analytics hub. Game code reports a named event
// with an optional value and an optional parameter map (Report); the hub
// raises ReportSent and every initialized connector hands the event to its
// service: GameAnalytics as one design event id, the engine's analytics
// service as a custom event.
//
// Start-up, when the controller's scene object is created: it survives scene
// changes, creates the connectors (engine analytics, then GameAnalytics; each
// subscribes to AnalyticsControllerInitialized), carries over the older
// first-level flag, asks the GM client to report "FirstOpen" on the first run
// once the handshake has succeeded, and raises AnalyticsControllerInitialized,
// from which moment the connectors listen. Reports made before that reach no
// connector — among them a "FirstOpen" of a handshake that had already
// succeeded.
//
// "FirstLevelCompleted" is reported once per installation; the flag is kept in
// the key-value store ("gmFirstLevelCompleted", 1 or 0). Main thread.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "analytics/AnalyticsParameters.h"
#include "analytics/AnalyticsSettings.h"
#include "analytics/SupportedAnalyticsTools.h"
#include "analytics/ZelAnalyticsConnectorBase.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "runtime/ZelLog.h"

namespace ZelkorAnalytics {

class ZelAnalyticsController : public engine::Component {
 public:
  /// A controller whose engine analytics service is on or off as settings say.
  explicit ZelAnalyticsController(const AnalyticsSettings& settings = {});
  ~ZelAnalyticsController() override;

  /// The fan-out channel: (event name, value to sum, parameters). Every initialized connector listens.
  static inline engine::Event<const std::string&, std::optional<float>, const AnalyticsParameters&> ReportSent;
  /// Raised once at the end of Initialize; every connector initializes on it.
  static inline engine::Event<> AnalyticsControllerInitialized;

  /// Raises ReportSent; nothing happens when no connector listens.
  static void Report(const std::string& eventName, std::optional<float> valueToSum = std::nullopt,
                     const AnalyticsParameters& parameters = std::nullopt);
  /// Reports "FirstLevelCompleted" the first time it is called on this installation.
  static void ReportFirstLevelCompleted();
  /// Carries over the older first-level flag, schedules "FirstOpen" and raises AnalyticsControllerInitialized.
  static void Initialize();

  /// The connector for tool, or nullptr.
  ZelAnalyticsConnectorBase* Connector(SupportedAnalyticsTools tool) const;

  /// Forgets every subscriber of the two events, as at process start (tests).
  static void Reset();

 protected:
  void Awake() override;

 private:
  static constexpr std::string_view _firstLevelCompletedKey = "gmFirstLevelCompleted";
  static constexpr std::string_view _facebookFirstLevelCompletedKey = "facebookFirstLevelCompleted";

  static bool FirstLevelCompleted();
  static void SetFirstLevelCompleted(bool value);
  static const ZelkorLog::ZelLog& Log();

  std::map<SupportedAnalyticsTools, std::unique_ptr<ZelAnalyticsConnectorBase>> _connectors;
};

}  // namespace ZelkorAnalytics
