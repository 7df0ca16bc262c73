#pragma once
// ZelGMAppsFlyerController: the start-up of the attribution service
// (AppsFlyer) and its conversion-data listener. A single scene component that
// survives scene changes.
//
// Start: switches the SDK's debug output off, starts its ad-revenue module,
// sets the customer user id to the device's unique id, initializes the SDK
// with the developer key and the bundle identifier (not when the identifier is
// empty) and starts it; on the first run it sends "FirstSession" with the
// install's "Source" once the GM controller's start-up is complete.
//
// Conversion data: arrives once per app start. On the first launch it is
// stored for the GM service (ZelGmConfig::ConversionData) without the members
// the service does not want and with "appsFlyerId"; then its "af_status" is
// taken (SetAttribution), the GM attribution report is asked for once per
// installation, and DeeplinkCheckCompleted is raised.
//
// Tracking-authorization decisions become "ATTNativeOverlay" events. The
// developer key (DevToken) is a secret: it is never logged. Main thread.

#include <string>
#include <string_view>
#include <vector>

#include "analytics/AnalyticsSettings.h"
#include "analytics/Sdk/AppsFlyerSdk.h"
#include "analytics/Sdk/IAppsFlyerConversionData.h"
#include "analytics/UniversalLinkingConfig.h"
#include "engine/core/Event.h"
#include "gm/Models/IDFAAuthorizationStatus.h"
#include "runtime/SingletonBehaviour.h"
#include "runtime/ZelLog.h"
#include "utils/JsonMap.h"

namespace ZelkorGMAppsFlyer {

class ZelGMAppsFlyerController final : public ZelkorUtils::SingletonBehaviour<ZelGMAppsFlyerController>,
                                       public ZelkorAnalytics::Sdk::IAppsFlyerConversionData {
 public:
  /// The values of an attribution event, in the order given.
  using EventValues = ZelkorAnalytics::Sdk::AppsFlyerSdk::EventValues;

  /// A controller with the developer key, link domain and conversion-data delivery of settings.
  explicit ZelGMAppsFlyerController(const ZelkorAnalytics::AnalyticsSettings& settings = {});
  /// Stops listening to the SDK and to the tracking authorization.
  ~ZelGMAppsFlyerController() override;

  /// The attribution SDK's developer key for this game. Secret: never log or show it.
  std::string DevToken;

  /// Raised when the conversion data has been handled; true when it carried an "af_status".
  engine::Event<bool> DeeplinkCheckCompleted;
  /// Whether the conversion data has been handled.
  bool IsDeeplinkCheckCompleted() const { return _isDeeplinkCheckCompleted; }
  /// Whether the install came through a link: the "af_status" is not "Organic".
  bool IsDeeplinkSession() const { return _afStatus != "Organic"; }
  /// The "af_status" of the conversion data; empty when absent or not yet received.
  const std::string& AfStatus() const { return _afStatus; }

  /// Stores the first launch's conversion data for the GM service and takes its "af_status".
  void onConversionDataSuccess(std::string conversionData) override;
  /// Logs the failure; the attribution report then never runs.
  void onConversionDataFail(std::string error) override;
  /// Logs the opening link's data.
  void onAppOpenAttribution(std::string attributionData) override;
  /// Logs the failure.
  void onAppOpenAttributionFailure(std::string error) override;

  /// Takes the install's "af_status", asks for the GM attribution report once and raises DeeplinkCheckCompleted.
  void SetAttribution(const std::string& afStatus);
  /// Sends an event with its values through the attribution SDK.
  static void Report(const std::string& eventName, const EventValues& eventValues);
  /// Reports "level_reached_<level>" without values.
  static void SendLevelReachedEvent(int levelReached);
  /// Reports "ATTNativeOverlay" with the A/B assignment and the last native dialog's details,
  /// once the GM handshake has succeeded.
  void ReportAuthorizationEvent(const std::string& decision);
  /// The native authorization dialog is shown: keeps its details and reports "Initiated".
  void OnIDFANativeUiAuthorizationInitiated(bool atStart, bool isInitial, int count);
  /// The user's authorization decision: reports the status's name.
  void OnAuthorizationStatusChanged(ZelkorGM::Models::IDFAAuthorizationStatus status);
  /// The linking configuration's domain: its sub-domain followed by the attribution link domain.
  std::string UniversalLinkingDomain() const { return _universalLinkingConfig.Domain(_linkDomain); }
  /// The map as JSON text, through the SDK's JSON writer.
  static std::string DictToStr(const ZelkorUtils::JsonMap& map);

  /// The conversion-data members removed before the data is stored, in order.
  static const std::vector<std::string>& ExcludedFieldList();
  /// The name of a tracking-authorization status ("Authorized").
  static std::string_view StatusName(ZelkorGM::Models::IDFAAuthorizationStatus status);

  /// "[ZelGMAppsFlyerController]" at Debug level.
  static const ZelkorLog::ZelLog& Log();

  /// Forgets the static authorization details, as at process start (tests).
  static void Reset();

 protected:
  /// Nothing: the start-up runs in Start.
  void OnAwake() override;
  /// The attribution start-up.
  void Start() override;
  /// Stops listening to the SDK and to the tracking authorization.
  void OnDestroy() override;

 private:
  void SetIsDeeplinkCheckCompleted(bool value);
  void StopListening();

  // Editor values of the attribution link set-up; nothing in this build reads them.
  float _attTimeoutInterval = 0.0F;
  UniversalLinkingConfig _universalLinkingConfig;
  bool _simulateDeeplink = false;
  std::string _lastSavedConfig;
  std::string _linkDomain;

  ZelkorAnalytics::Sdk::AppsFlyerSdk::DeliverySettings _delivery;
  bool _isDeeplinkCheckCompleted = false;
  std::string _afStatus;
  bool _isInitialAuthorization = false;
  int _authorizationCount = 0;
  bool _listensToAuthorization = false;
  bool _listensToNativeDialog = false;
  static inline bool _isAuthorizationInitiatedAtStart = false;
  static inline const std::vector<std::string> _excludedFieldList{
      "click_time",     "is_branded_link",   "ts",
      "agency",         "http_referrer",     "af_cpi",
      "cost_cents_USD", "is_universal_link", "install_time",
      "iscache",        "af_click_lookback", "af_r",
      "clickid",        "is_first_launch",   "redirect_response_data",
      "orig_cost",      "match_type",        "retargeting_conversion_type",
      "af_message"};
};

}  // namespace ZelkorGMAppsFlyer
