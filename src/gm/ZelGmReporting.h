#pragma once
// ZelGmReporting: the account reporting of the GM client, reached as
// ZelGm::Reporting(). Created by the GM facade at construction, before the
// live tuner and the progress tracker. It sends the player-level facts the GM
// service keeps besides progress and play time, and owns the session reporter.
//
//   advertising id  "/updatePlayerAdvertiserId" when an id arrives on the first
//                   session after the handshake, and again after the user
//                   authorizes tracking; retried every 10 s until delivered.
//   attribution     "{0}/updatePlayerAppsFlyerAttributes" with the stored
//                   conversion data, once per installation; retried every 10 s.
//   push token      "{0}/updatePlayerPushAttributes", once per installation;
//                   retried every 10 s.
//   A/B assignment  "/updatePlayerAbTestAttributes"; the outcome goes to the callback.
//   purchase        "{0}/payment"; the service's answer goes to the callback.
//
// Every report waits for (or, where so stated, requires) a successful
// handshake. Ad-watch and ad-revenue notifications are forwarded to the
// session reporter. Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Routine.h"
#include "gm/Models/AdFormat.h"
#include "gm/Models/IDFAAuthorizationStatus.h"
#include "gm/Models/UpdateSession/ImpressionData.h"
#include "gm/ZelGmSessionReporting.h"
#include "gm/detail/Lifeline.h"
#include "runtime/ZelLog.h"
#include "utils/JsonMap.h"

namespace ZelkorGM {

class ZelGmReporting {
 public:
  /// Called with whether the service accepted a purchase and its decoded answer (none when
  /// there was none to decode).
  using PaymentCallback = std::function<void(bool accepted, const std::optional<ZelkorUtils::JsonMap>& response)>;
  /// Called with whether the A/B report was taken (HTTP 200).
  using AbTestCallback = std::function<void(bool ok)>;

  /// Seconds of real time between attempts of the reports that retry.
  static constexpr int RetryInterval = 10;

  /// Listens for the advertising id (and, while undecided, the tracking decision) and creates
  /// the session reporter.
  ZelGmReporting();
  /// Stops listening; routines and callbacks still pending do nothing.
  virtual ~ZelGmReporting();
  ZelGmReporting(const ZelGmReporting&) = delete;
  ZelGmReporting& operator=(const ZelGmReporting&) = delete;

  /// Forwarded to the session reporter.
  void SaveAdWatched(const Models::UpdateSession::ImpressionData& impressionData);
  void SaveAdWatched(ZelkorUtils::Models::AdFormat adFormat);
  void UpdateEstimatedAdRevenue(double revenue, ZelkorUtils::Models::AdFormat adFormat);

  /// Reports a purchase once the handshake has succeeded; price and currency are sent only
  /// when given. The receipt is never logged.
  void Payment(bool isSubscription, const std::string& receipt, bool userInitiated,
               std::optional<double> price = std::nullopt, std::optional<std::string> currency = std::nullopt,
               PaymentCallback callback = {});
  /// Reports an A/B assignment; ZelGmConfig's AbTestId and AbTestGroup are not changed.
  void UpdateAbTestAttributes(int abTestId, int abTestGroup, AbTestCallback callback = {});
  /// Sends the stored advertising id; skipAdvertisingIdUpdated sends it even when sent before.
  void UpdatePlayerAdvertisingId(bool skipAdvertisingIdUpdated);
  /// Sends the push token once per installation (oneSignalId is only logged).
  void UpdatePushToken(const std::string& pushToken, const std::string& oneSignalId);
  /// Sends the stored conversion data once per installation and stores the attribution answer.
  void UpdatePlayerAttribution();

  /// Whether the last purchase report started still runs.
  bool IsPaymentInProgress() const;
  /// The session reporter.
  ZelGmSessionReporting& SessionReporting() { return *_sessionReporting; }
  /// The decoded answer of the last delivered attribution report.
  static const ZelkorUtils::JsonMap& AppsFlyerAttributionParameters() { return _appsFlyerAttributionParameters; }

 private:
  void OnAdvertisingIdReceived();
  void OnAuthorizationStatusChanged(Models::IDFAAuthorizationStatus status);
  engine::Routine PaymentRoutine(bool isSubscription, std::string receipt, bool userInitiated,
                                 std::optional<double> price, std::optional<std::string> currency,
                                 PaymentCallback callback, detail::Lifeline::Watch alive);
  engine::Routine UpdateAbTestAttributesCoroutine(int abTestId, int abTestGroup, AbTestCallback callback,
                                                  detail::Lifeline::Watch alive);
  engine::Routine ReportAdvertisingIdCoroutine(bool skipAdvertisingIdUpdated, detail::Lifeline::Watch alive);
  engine::Routine UpdatePushTokenRoutine(std::string pushToken, std::string oneSignalId,
                                         detail::Lifeline::Watch alive);
  engine::Routine UpdatePlayerAdjustAttributionRoutine(detail::Lifeline::Watch alive);
  void RetryLater(std::function<void()> action);

  static inline ZelkorUtils::JsonMap _appsFlyerAttributionParameters;
  // Key of the last purchase routine started; each purchase gets its own, so two reports in
  // flight never refuse each other.
  std::optional<std::string> _paymentRoutine;
  std::uint64_t _routineCount = 0;
  bool _listensToAuthorization = false;
  std::unique_ptr<ZelGmSessionReporting> _sessionReporting;
  ZelkorLog::ZelLog Log{"ZelGm", ZelkorLog::DebugLevels::Debug};
  detail::Lifeline _lifeline;
};

}  // namespace ZelkorGM
