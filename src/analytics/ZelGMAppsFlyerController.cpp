/*
 * Connects the attribution SDK to the game. Start configures and starts the SDK with this object
 * as its listener, and the install's conversion data comes back through onConversionDataSuccess,
 * which filters it, stores it on a first launch and hands its status to SetAttribution. A second
 * path turns the tracking-permission dialog and its outcome into "ATTNativeOverlay" events. Work
 * that needs the GM client is queued until its handshake is done, so it may run long after the
 * call that asked for it. StopListening undoes what Start registered.
 */
#include "analytics/ZelGMAppsFlyerController.h"

#include <fmt/format.h>

#include <utility>

#include "analytics/Sdk/AppsFlyerSdk.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmConfig.h"
#include "gm/ZelGmControllerBase.h"
#include "gm/ZelGmIDFAController.h"
#include "gm/ZelGmReporting.h"
#include "utils/DeviceUtility.h"
#include "utils/JsonValue.h"

namespace ZelkorGMAppsFlyer {
namespace {

using ZelkorAnalytics::Sdk::AppsFlyerSdk;
using ZelkorGM::ZelGm;
using ZelkorGM::ZelGmConfig;
using ZelkorGM::ZelGmIDFAController;
using ZelkorGM::Models::IDFAAuthorizationStatus;

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

// The GM configuration exists from the GM controller's start; conversion data that arrives
// earlier goes to the same key-value entries the configuration reads.
void StoreConversionData(const std::string& json) {
  if (ZelGmConfig* config = ZelGm::Config()) {
    config->SetConversionData(json);
  } else {
    engine::PlayerPrefs::SetString(ZelGmConfig::ConversionDataKey, json);
  }
}

bool IsAttributionUpdated() {
  // Follows the same split as StoreConversionData: without a configuration the stored entry is
  // read directly, and a missing entry counts as not updated.
  if (const ZelGmConfig* config = ZelGm::Config()) return config->IsAttributionUpdated();
  return engine::PlayerPrefs::GetInt(ZelGmConfig::IsAttributionUpdatedKey, 0) == 1;
}

// Compares whole names with case, so an entry excludes only a field spelled exactly the same.
bool IsExcluded(const std::string& key) {
  for (const std::string& excluded : ZelGMAppsFlyerController::ExcludedFieldList()) {
    if (excluded == key) return true;
  }
  return false;
}

}  // namespace

// Only copies settings. Nothing reaches the SDK before Start, which hands over the key and the
// delivery settings.
ZelGMAppsFlyerController::ZelGMAppsFlyerController(const ZelkorAnalytics::AnalyticsSettings& settings)
    : DevToken(settings.appsFlyerDevKey),
      _linkDomain(settings.appsFlyerLinkDomain),
      _delivery{settings.conversionDataFile, settings.conversionDataDelaySeconds, settings.conversionDataError} {}

ZelGMAppsFlyerController::~ZelGMAppsFlyerController() { StopListening(); }

const ZelkorLog::ZelLog& ZelGMAppsFlyerController::Log() {
  static const ZelkorLog::ZelLog log("ZelGMAppsFlyerController", ZelkorLog::DebugLevels::Debug);
  return log;
}

const std::vector<std::string>& ZelGMAppsFlyerController::ExcludedFieldList() { return _excludedFieldList; }

std::string_view ZelGMAppsFlyerController::StatusName(IDFAAuthorizationStatus status) {
  switch (status) {
    case IDFAAuthorizationStatus::NotNecessary:
      return "NotNecessary";
    case IDFAAuthorizationStatus::NotDetermined:
      return "NotDetermined";
    case IDFAAuthorizationStatus::Restricted:
      return "Restricted";
    case IDFAAuthorizationStatus::Denied:
      return "Denied";
    case IDFAAuthorizationStatus::Authorized:
      return "Authorized";
  }
  // Reached only by a value that none of the cases names, such as one cast from an integer.
  return "Unknown";
}

void ZelGMAppsFlyerController::OnAwake() {}

void ZelGMAppsFlyerController::Start() {
  GetGameObject().MarkDontDestroyOnLoad();

  // If no permission is needed or the user has already decided, there is no subscription, and
  // OnAuthorizationStatusChanged reports nothing.
  if (ZelGmIDFAController::IsAuthorizationNeeded() &&
      ZelGmIDFAController::IDFAAuthorizationStatus == IDFAAuthorizationStatus::NotDetermined) {
    ZelGmIDFAController::AuthorizationStatusChanged.Subscribe(this,
                                                              &ZelGMAppsFlyerController::OnAuthorizationStatusChanged);
    // Remembered so that StopListening removes only what was really subscribed.
    _listensToAuthorization = true;
  }
  const engine::Application& application = engine::World::Current().GetApplication();
  // The native dialog exists only on iOS; nothing raises it elsewhere.
  if (application.Platform() == engine::RuntimePlatform::IPhonePlayer) {
    ZelGmIDFAController::IDFANativeUiAuthorizationInitiated.Subscribe(
        this, &ZelGMAppsFlyerController::OnIDFANativeUiAuthorizationInitiated);
    _listensToNativeDialog = true;
  }

  // The delivery settings, the customer user id and the listener are all handed over before
  // StartSdk, so the SDK starts with them in place.
  AppsFlyerSdk::Configure(_delivery);
  AppsFlyerSdk::SetIsDebug(false);
  AppsFlyerSdk::StartAdRevenue();

  std::string deviceId = engine::PlayerPrefs::GetString(ZelGmConfig::SavedDeviceIdKey);
  if (deviceId.empty()) deviceId = ZelkorUtils::DeviceUtility::GetDeviceUniqueId();
  Log().Debug("Device ID: " + deviceId, "Appsflyer Start");
  AppsFlyerSdk::SetCustomerUserId(ZelkorUtils::DeviceUtility::GetDeviceUniqueId());

  const std::string& bundleIdentifier = application.Identifier();
  if (bundleIdentifier.empty()) {
    Log().Warning("Appsflyer cannot be initialized since AndroidId cannot be found in the project.");
  } else {
    AppsFlyerSdk::SetCollectAndroidId(true);
    AppsFlyerSdk::InitSdk(DevToken, bundleIdentifier, this);
  }
  AppsFlyerSdk::StartSdk();

  // The callback captures nothing and uses only static members, so it can run even after this
  // controller has been destroyed.
  ZelkorGM::ZelGmControllerBase::DoAfterInitialized([] {
    const ZelGmConfig* config = ZelGm::Config();
    if (config == nullptr || !config->IsFirstSession) return;
    Log().Debug("Sending first session report...");
    Report("FirstSession", {{"Source", config->GetNonEmptyRefSource()}});
    Log().Debug("First session report sent!");
  });
}

void ZelGMAppsFlyerController::OnDestroy() { StopListening(); }

// Runs from both OnDestroy and the destructor. The two flags make a second pass, or one on a
// controller that never started, skip the unsubscribing.
void ZelGMAppsFlyerController::StopListening() {
  // InitSdk was given a plain pointer to this object, so it has to be withdrawn before the object
  // goes away.
  AppsFlyerSdk::RemoveListener(this);
  if (_listensToAuthorization) {
    ZelGmIDFAController::AuthorizationStatusChanged.Unsubscribe(
        this, &ZelGMAppsFlyerController::OnAuthorizationStatusChanged);
    _listensToAuthorization = false;
  }
  if (_listensToNativeDialog) {
    ZelGmIDFAController::IDFANativeUiAuthorizationInitiated.Unsubscribe(
        this, &ZelGMAppsFlyerController::OnIDFANativeUiAuthorizationInitiated);
    _listensToNativeDialog = false;
  }
}

void ZelGMAppsFlyerController::onConversionDataSuccess(std::string conversionData) {
  Log().Debug("didReceiveConversionData", conversionData);
  const std::string appsFlyerId = AppsFlyerSdk::GetAppsFlyerId();
  Log().Debug("AppsFlyerId: " + appsFlyerId);

  const ZelkorUtils::JsonMap decoded = AppsFlyerSdk::CallbackStringToDictionary(conversionData);
  const ZelkorUtils::JsonValue* firstLaunchMember = decoded.Find("is_first_launch");
  // A missing member, or one that yields no boolean, counts as a later launch, so nothing is
  // stored.
  const bool isFirstLaunch = firstLaunchMember != nullptr ? firstLaunchMember->AsBool().value_or(false) : false;

  ZelkorUtils::JsonMap kept;
  for (const auto& [key, value] : decoded) {
    if (!IsExcluded(key)) kept.Set(key, value);
  }
  // An id that came with the data is kept, and the queried one only fills a gap. Doing this after
  // the filter ensures that the stored data has an id in any case.
  if (!kept.Contains("appsFlyerId")) kept.Set("appsFlyerId", appsFlyerId);

  // Later launches leave the stored data of the first one untouched, but the status below is still
  // handled on each delivery.
  if (isFirstLaunch) {
    Log().Debug("First Launch, writing conversion data");
    StoreConversionData(DictToStr(kept));
  }
  // Looked up in the filtered map. A status such as "Organic" is passed on as it is; if the field
  // is missing, excluded or not a string, SetAttribution gets an empty string and the deeplink
  // check completes with false.
  const ZelkorUtils::JsonValue* status = kept.Find("af_status");
  const std::string* statusText = status != nullptr ? status->AsString() : nullptr;
  SetAttribution(statusText != nullptr ? *statusText : std::string());
}

// SetAttribution is not called here, so the status stays as it was and DeeplinkCheckCompleted is
// not raised.
void ZelGMAppsFlyerController::onConversionDataFail(std::string error) {
  Log().Debug("didReceiveConversionDataWithError", error);
}

void ZelGMAppsFlyerController::onAppOpenAttribution(std::string attributionData) {
  Log().Debug("onAppOpenAttribution", attributionData);
  static_cast<void>(AppsFlyerSdk::CallbackStringToDictionary(attributionData));
}

void ZelGMAppsFlyerController::onAppOpenAttributionFailure(std::string error) {
  Log().Debug("onAppOpenAttributionFailure", error);
}

void ZelGMAppsFlyerController::SetAttribution(const std::string& afStatus) {
  // Stored first, because the result announced at the end of this method is worked out from it.
  _afStatus = afStatus;
  if (IsDeeplinkSession()) {
    Log().Info("Valid Deeplink is FOUND!");
  } else {
    Log().Info("Valid deeplink could NOT be found!");
  }
  if (IsAttributionUpdated()) {
    Log().Debug("Attribution is ALREADY updated!");
  } else {
    // Reporting is looked up when the callback runs, not now, and the update is skipped if there
    // is none by then.
    ZelGm::DoAfterInitialized([] {
      if (ZelkorGM::ZelGmReporting* reporting = ZelGm::Reporting()) reporting->UpdatePlayerAttribution();
    });
  }
  // Does not wait for the attribution update, which may still be queued for the handshake when
  // listeners hear the result.
  SetIsDeeplinkCheckCompleted(true);
}

void ZelGMAppsFlyerController::SetIsDeeplinkCheckCompleted(bool value) {
  _isDeeplinkCheckCompleted = value;
  // The argument tells whether any status text is held: "Organic" gives true, an empty status
  // gives false. Setting the flag to false raises nothing.
  if (value) DeeplinkCheckCompleted.Raise(!_afStatus.empty());
}

void ZelGMAppsFlyerController::Report(const std::string& eventName, const EventValues& eventValues) {
  AppsFlyerSdk::SendEvent(eventName, eventValues);
}

void ZelGMAppsFlyerController::SendLevelReachedEvent(int levelReached) {
  Log().Debug("Sending level reached event: " + std::to_string(levelReached));
  // Level 5 is sent as "level_reached_5", with no event values; the number is part of the event
  // name.
  Report(fmt::format("level_reached_{0}", levelReached), {});
}

void ZelGMAppsFlyerController::OnIDFANativeUiAuthorizationInitiated(bool atStart, bool isInitial, int count) {
  // These values are kept for the later decision as well, so the event with the user's answer
  // carries the details of the dialog that was last opened.
  _isAuthorizationInitiatedAtStart = atStart;
  _isInitialAuthorization = isInitial;
  _authorizationCount = count;
  ReportAuthorizationEvent("Initiated");
}

// The subscription stays in place after the first change, so each further change is reported too,
// for example with "Denied" as its Result.
void ZelGMAppsFlyerController::OnAuthorizationStatusChanged(IDFAAuthorizationStatus status) {
  const std::string name(StatusName(status));
  Log().Debug("Report Authorization status: ", name);
  ReportAuthorizationEvent(name);
}

void ZelGMAppsFlyerController::ReportAuthorizationEvent(const std::string& decision) {
  // The handshake may finish after this controller is gone. The weak handle lets the callback
  // notice that and drop the event.
  engine::Weak<ZelGMAppsFlyerController> self(this);
  // The decision is copied at the call, while the dialog values are read when the callback runs.
  // If "Initiated" and "Authorized" both wait for the handshake, each keeps its own Result but
  // both carry the latest count.
  ZelGm::DoAfterInitialized([self, decision] {
    const ZelGMAppsFlyerController* controller = self.Get();
    if (controller == nullptr) return;
    const ZelGmConfig* config = ZelGm::Config();
    // Without a configuration, the test id and the group are both reported as "0".
    const std::string abTestId = std::to_string(config != nullptr ? config->AbTestId : 0);
    const std::string abTestGroup = std::to_string(config != nullptr ? config->AbTestGroup : 0);
    const char* atStart = TrueFalse(_isAuthorizationInitiatedAtStart);
    const char* isInitial = TrueFalse(controller->_isInitialAuthorization);
    const std::string count = std::to_string(controller->_authorizationCount);
    Log().Debug(
        fmt::format("ATTNativeOverlay event Reported!\nAbTestId: {0}\nAbTestGroup: {1}\nResult: {2}\n"
                    "AtStart: {3}\nIsInitial: {4}\nCount: {5}",
                    abTestId, abTestGroup, decision, atStart, isInitial, count));
    Report("ATTNativeOverlay", {{"AbTestId", abTestId},
                                {"AbTestGroup", abTestGroup},
                                {"Result", decision},
                                {"AtStart", atStart},
                                {"IsInitial", isInitial},
                                {"Count", count}});
  });
}

std::string ZelGMAppsFlyerController::DictToStr(const ZelkorUtils::JsonMap& map) { return AppsFlyerSdk::ToJson(map); }

// This flag is static and outlives any single controller, so a new controller would otherwise
// start with the value left by an earlier one.
void ZelGMAppsFlyerController::Reset() { _isAuthorizationInitiatedAtStart = false; }

}  // namespace ZelkorGMAppsFlyer
