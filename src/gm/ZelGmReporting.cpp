/*
 * Sends player-level reports to the GM service, one coroutine per report, and passes ad
 * notifications on to the session reporter. Each coroutine checks its preconditions, builds a form
 * with PlayerRequest, posts it, suspends until the request is done and then judges the response.
 * Advertising id, push token and attribution go through RetryLater when delivery fails; purchase
 * and A/B reports are not repeated and hand the outcome to their callback. Routines, delayed
 * actions and handshake callbacks can outlive the reporter, so each carries a watch from _lifeline
 * that is tested before a member is used, and again after a suspension.
 */
#include "gm/ZelGmReporting.h"

#include <utility>

#include <fmt/format.h>

#include "engine/net/WebRequest.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmConfig.h"
#include "gm/ZelGmControllerBase.h"
#include "gm/ZelGmHelper.h"
#include "gm/ZelGmIDFAController.h"
#include "gm/detail/GmConvert.h"
#include "runtime/CoroutineController.h"

namespace ZelkorGM {
namespace {

using ZelkorCoroutine::CoroutineController;

constexpr std::string_view kPaymentPath = "/payment";
constexpr std::string_view kAbTestPath = "/updatePlayerAbTestAttributes";
constexpr std::string_view kAdvertiserIdPath = "/updatePlayerAdvertiserId";
constexpr std::string_view kPushPath = "/updatePlayerPushAttributes";
constexpr std::string_view kAttributionPath = "/updatePlayerAppsFlyerAttributes";
// Applies to every report here except the purchase, which passes 0 to ZelGm::Post.
constexpr int kTimeoutSeconds = 10;
constexpr std::string_view kNotInitialized = "Zelkor GM is NOT initialized yet!";

// Builds the log text of a failed push or attribution report; the response body passes through
// BodyForLog first.
std::string FailureText(std::string_view what, const engine::WebRequest& request) {
  return fmt::format("{0}\nresponseCode: {1}\nerror: {2}\ntext: {3}", what, request.ResponseCode(), request.Error(),
                     ZelGmHelper::BodyForLog(request.Text()));
}

// A form for an account report: the three leading fields, then "playerId".
engine::WebForm PlayerRequest() {
  // Reads the player id at call time, so each coroutine calls this only after its
  // ZelGm::IsInitialized() check.
  engine::WebForm form = ZelGm::CreateRequest();
  form.AddField("playerId", ZelGm::PlayerId());
  return form;
}

}  // namespace

ZelGmReporting::ZelGmReporting() {
  ZelGmConfig::AdvertisingIdReceived.Subscribe(this, &ZelGmReporting::OnAdvertisingIdReceived);
  // A decision already made raises no need to listen. The flag records the subscription so that
  // the destructor and the one-shot handler stay in step with it.
  if (ZelGmIDFAController::IDFAAuthorizationStatus == Models::IDFAAuthorizationStatus::NotDetermined) {
    ZelGmIDFAController::AuthorizationStatusChanged.Subscribe(this, &ZelGmReporting::OnAuthorizationStatusChanged);
    _listensToAuthorization = true;
  }
  _sessionReporting = std::make_unique<ZelGmSessionReporting>();
}

ZelGmReporting::~ZelGmReporting() {
  ZelGmConfig::AdvertisingIdReceived.Unsubscribe(this, &ZelGmReporting::OnAdvertisingIdReceived);
  if (_listensToAuthorization) {
    ZelGmIDFAController::AuthorizationStatusChanged.Unsubscribe(this, &ZelGmReporting::OnAuthorizationStatusChanged);
  }
  // The map is static and would outlive this object, so it is emptied here; a later reporter then
  // starts without the previous answer.
  _appsFlyerAttributionParameters = ZelkorUtils::JsonMap();
}

// Runs action once after RetryInterval seconds, unless the reporter is gone by then. The watch is
// tested here, so the actions passed in may capture a bare this.
void ZelGmReporting::RetryLater(std::function<void()> action) {
  CoroutineController::DoAfterGivenTime(static_cast<float>(RetryInterval),
                                        [alive = _lifeline.Get(), action = std::move(action)] {
                                          if (!alive.expired()) action();
                                        });
}

// ---- ad data ----

void ZelGmReporting::SaveAdWatched(const Models::UpdateSession::ImpressionData& impressionData) {
  // The constructor creates the session reporter and nothing here resets it, which is why the
  // forwarding methods use it without a null check.
  _sessionReporting->SaveAdWatched(impressionData);
}

void ZelGmReporting::SaveAdWatched(ZelkorUtils::Models::AdFormat adFormat) {
  _sessionReporting->SaveAdWatched(adFormat);
}

void ZelGmReporting::UpdateEstimatedAdRevenue(double revenue, ZelkorUtils::Models::AdFormat adFormat) {
  _sessionReporting->UpdateEstimatedAdRevenue(revenue, adFormat);
}

// ---- purchase ----

void ZelGmReporting::Payment(bool isSubscription, const std::string& receipt, bool userInitiated,
                             std::optional<double> price, std::optional<std::string> currency,
                             PaymentCallback callback) {
  // The arguments are captured by value because the handshake may complete long after the caller
  // has returned. The lambda is mutable so it can move currency and callback into the routine,
  // which makes it good for one run only.
  ZelGm::DoAfterInitialized([this, alive = _lifeline.Get(), isSubscription, receipt, userInitiated, price,
                             currency = std::move(currency), callback = std::move(callback)]() mutable {
    if (alive.expired()) return;
    // An empty receipt is refused before a routine starts or a key is used up; the callback gets
    // false and no answer.
    if (receipt.empty()) {
      Log.Error("Receipt is EMPTY!");
      if (callback) callback(false, std::nullopt);
      return;
    }
    Log.Info("Payment is started");
    // The counter is shared with the A/B reports, so numbers can skip: a purchase, an A/B report
    // and another purchase get #1, #2 and #3. What matters is that no key repeats during the
    // reporter's life.
    const std::string key = "ZelGmReportingPaymentRoutine#" + std::to_string(++_routineCount);
    CoroutineController::StartCoroutine(PaymentRoutine(isSubscription, std::move(receipt), userInitiated, price,
                                                       std::move(currency), std::move(callback), _lifeline.Get()),
                                        key);
    // Only the newest key is kept. With two purchases in flight, IsPaymentInProgress follows the
    // second and no longer sees the first.
    _paymentRoutine = key;
  });
}

// False before the first purchase, since no key has been stored yet; the key itself is not cleared
// when the routine ends.
bool ZelGmReporting::IsPaymentInProgress() const {
  return _paymentRoutine && CoroutineController::IsCoroutineRunning(*_paymentRoutine);
}

// Parameters are taken by value because they live in the coroutine frame across the suspension; a
// reference could dangle by then. The watch is one of them, so it can be tested without touching
// this.
engine::Routine ZelGmReporting::PaymentRoutine(bool isSubscription, std::string receipt, bool userInitiated,
                                               std::optional<double> price, std::optional<std::string> currency,
                                               PaymentCallback callback, detail::Lifeline::Watch alive) {
  if (alive.expired()) co_return;
  if (!ZelGm::IsInitialized()) {
    Log.Error(kNotInitialized, "PaymentRoutine");
    co_return;
  }
  Log.Debug(fmt::format("IsSubscription: {0}, Price: {1}, Currency: {2}, UserInitiated: {3}", isSubscription,
                        price ? detail::GmConvert::FormatDouble(*price) : std::string(), currency.value_or(""),
                        userInitiated));
  engine::WebForm form = PlayerRequest();
  form.AddField("isSubscription", isSubscription);
  form.AddField("receipt", receipt);
  // Absent values leave their field out of the form entirely, while the log line above shows them
  // as empty text.
  if (price) form.AddField("price", detail::GmConvert::FormatDouble(*price));
  if (currency) form.AddField("currency", *currency);
  form.AddField("userInitiated", userInitiated);
  const std::unique_ptr<engine::WebRequest> request = ZelGm::Post(kPaymentPath, std::move(form), /*timeoutSeconds=*/0);
  Log.Info("Sending PAYMENT request");
  // The predicate holds a raw pointer. That works because request is owned by the coroutine frame
  // and stays there until the wait is over.
  engine::WaitUntil response{[r = request.get()] { return r->IsDone(); }};
  co_yield std::move(response);
  // The reporter may have been destroyed during the wait, so this test must come before Log or any
  // other member is used.
  if (alive.expired()) co_return;

  // Three outcomes reach the callback: a status such as 500 gives false with no answer, 200 with a
  // result GetServerResult accepts gives true with the decoded map, and 200 with one it refuses
  // gives false with whatever was decoded. There is no retry, so repeating a purchase report is up
  // to the caller.
  if (request->ResponseCode() != 200) {
    Log.Error(fmt::format("Payment REJECTED! responseCode: {0} errorCode: {1}", request->ResponseCode(),
                          ZelGmHelper::BodyForLog(request->Text())));
    if (callback) callback(false, std::nullopt);
    co_return;
  }
  std::optional<ZelkorUtils::JsonMap> result;
  if (ZelGmHelper::GetServerResult(request->Text(), result)) {
    if (callback) callback(true, result);
    Log.Info("Payment APPROVED!");
  } else if (callback) {
    callback(false, result);
  }
}

// ---- A/B assignment ----

void ZelGmReporting::UpdateAbTestAttributes(int abTestId, int abTestGroup, AbTestCallback callback) {
  CoroutineController::StartCoroutine(
      UpdateAbTestAttributesCoroutine(abTestId, abTestGroup, std::move(callback), _lifeline.Get()),
      "ZelGmReportingUpdateAbTestAttributesCoroutine#" + std::to_string(++_routineCount));
}

// Requires the handshake rather than waiting for it, unlike Payment. The callback runs once the
// request is done.
engine::Routine ZelGmReporting::UpdateAbTestAttributesCoroutine(int abTestId, int abTestGroup,
                                                                AbTestCallback callback,
                                                                detail::Lifeline::Watch alive) {
  if (alive.expired()) co_return;
  if (!ZelGm::IsInitialized()) {
    Log.Error(kNotInitialized, "UpdateAbTestAttributesCoroutine");
    co_return;
  }
  engine::WebForm form = PlayerRequest();
  form.AddField("abTestId", abTestId);
  form.AddField("abTestGroup", abTestGroup);
  const std::unique_ptr<engine::WebRequest> request = ZelGm::Post(kAbTestPath, std::move(form), kTimeoutSeconds);
  Log.Info("Sending updatePlayerAbTestAttributes request");
  engine::WaitUntil response{[r = request.get()] { return r->IsDone(); }};
  co_yield std::move(response);
  if (alive.expired()) co_return;

  // The status alone decides; the response body is not decoded, so a refusal sent with status 200
  // would still count as ok.
  const bool ok = request->ResponseCode() == 200;
  if (ok) {
    Log.Info("AB Test Attributes is updated successfully");
  } else {
    Log.Error("AB Test update FAILED!");
  }
  if (callback) callback(ok);
}

// ---- advertising id ----

void ZelGmReporting::OnAdvertisingIdReceived() {
  // IsFirstSession is read inside the callback, so the decision uses the configuration as it
  // stands after the handshake, not when the id arrived.
  ZelGmControllerBase::DoAfterInitialized([this, alive = _lifeline.Get()] {
    if (alive.expired()) return;
    const ZelGmConfig* config = ZelGm::Config();
    if (config != nullptr && config->IsFirstSession) {
      UpdatePlayerAdvertisingId(false);
    } else {
      Log.Info("Not First Session, Skip Advertiser Id Update");
    }
  });
}

void ZelGmReporting::OnAuthorizationStatusChanged(Models::IDFAAuthorizationStatus status) {
  // Handles one decision only: it unsubscribes first and clears the flag so the destructor does
  // not unsubscribe again. Authorization passes true because the id must go out even if a report
  // was already marked as delivered.
  ZelGmIDFAController::AuthorizationStatusChanged.Unsubscribe(this, &ZelGmReporting::OnAuthorizationStatusChanged);
  _listensToAuthorization = false;
  if (status == Models::IDFAAuthorizationStatus::Authorized) UpdatePlayerAdvertisingId(true);
}

void ZelGmReporting::UpdatePlayerAdvertisingId(bool skipAdvertisingIdUpdated) {
  CoroutineController::StartCoroutine(ReportAdvertisingIdCoroutine(skipAdvertisingIdUpdated, _lifeline.Get()));
}

engine::Routine ZelGmReporting::ReportAdvertisingIdCoroutine(bool skipAdvertisingIdUpdated,
                                                             detail::Lifeline::Watch alive) {
  if (alive.expired()) co_return;
  ZelGmConfig* config = ZelGm::Config();
  const std::optional<std::string> advertisingId = config == nullptr ? std::nullopt : config->AdvertisingId();
  // No usable id ends the report silently and without a retry. A null config also ends here, which
  // is why config is dereferenced below without another check.
  if (!advertisingId || advertisingId->empty() || *advertisingId == ZelGmConfig::ZeroAdvertisingId) co_return;
  if (!ZelGm::IsInitialized()) {
    Log.Error(kNotInitialized, "ReportAdvertisingIdCoroutine");
    // Starts over from UpdatePlayerAdvertisingId after the handshake, so the id and the sent flag
    // are read afresh. The skip flag is carried along to keep the caller's intent.
    ZelGm::DoAfterInitialized([this, watch = _lifeline.Get(), skipAdvertisingIdUpdated] {
      if (!watch.expired()) UpdatePlayerAdvertisingId(skipAdvertisingIdUpdated);
    });
    co_return;
  }
  if (!skipAdvertisingIdUpdated && config->IsAdvertisingIdUpdated()) {
    Log.Info("Advertising Id is ALREADY Sent!");
    co_return;
  }
  engine::WebForm form = PlayerRequest();
  form.AddField("advertiserId", *advertisingId);
  const std::unique_ptr<engine::WebRequest> request =
      ZelGm::Post(kAdvertiserIdPath, std::move(form), kTimeoutSeconds);
  Log.Info("Sending updatePlayerAdvertiserId request");
  engine::WaitUntil response{[r = request.get()] { return r->IsDone(); }};
  co_yield std::move(response);
  if (alive.expired()) co_return;

  if (request->ResponseCode() != 200) {
    Log.Error("Player Advertising Id could NOT be updated! Retrying...");
    // Passes the same skip flag on: a forced report stays forced, while an ordinary one stops at
    // the check above if another report has been delivered meanwhile.
    RetryLater([this, skipAdvertisingIdUpdated] { UpdatePlayerAdvertisingId(skipAdvertisingIdUpdated); });
    co_return;
  }
  Log.Info("Player Advertising Id is updated successfully");
  // The configuration is fetched again, with a null check, instead of reusing the pointer obtained
  // before the suspension.
  if (ZelGmConfig* current = ZelGm::Config()) current->SetIsAdvertisingIdUpdated(true);
}

// ---- push token ----

void ZelGmReporting::UpdatePushToken(const std::string& pushToken, const std::string& oneSignalId) {
  Log.Info(fmt::format("Token: {0}, OneSignalId: {1}", pushToken, oneSignalId), "UpdatePushToken");
  ZelGm::DoAfterInitialized([this, alive = _lifeline.Get(), pushToken, oneSignalId] {
    if (alive.expired()) return;
    CoroutineController::StartCoroutine(UpdatePushTokenRoutine(pushToken, oneSignalId, _lifeline.Get()));
  });
}

engine::Routine ZelGmReporting::UpdatePushTokenRoutine(std::string pushToken, std::string oneSignalId,
                                                       detail::Lifeline::Watch alive) {
  if (alive.expired()) co_return;
  // An empty token or one already marked as sent ends the report for good; neither is retried.
  if (pushToken.empty()) {
    Log.Error("Push token can NOT be empty");
    co_return;
  }
  ZelGmConfig* config = ZelGm::Config();
  if (config != nullptr && config->IsPushTokenSent()) {
    Log.Error("PushToken is ALREADY updated!", "UpdatePushTokenRoutine");
    co_return;
  }
  if (!ZelGm::IsInitialized() || config == nullptr) {
    Log.Info(kNotInitialized, "UpdatePushTokenRoutine");
    co_return;
  }
  engine::WebForm form = PlayerRequest();
  form.AddField("pushToken", pushToken);
  const std::unique_ptr<engine::WebRequest> request = ZelGm::Post(kPushPath, std::move(form), kTimeoutSeconds);
  Log.Info("Token: " + pushToken, "UpdatePushTokenRoutine");
  engine::WaitUntil response{[r = request.get()] { return r->IsDone(); }};
  co_yield std::move(response);
  if (alive.expired()) co_return;

  std::optional<ZelkorUtils::JsonMap> result;
  // Status 200 is not enough here: GetServerResult must accept the body as well, otherwise the
  // token stays unsent and the retry below is scheduled.
  if (request->ResponseCode() == 200 && ZelGmHelper::GetServerResult(request->Text(), result)) {
    Log.Info("Push Token is updated successfully");
    if (ZelGmConfig* current = ZelGm::Config()) current->SetIsPushTokenSent(true);
    co_return;
  }
  Log.Error(FailureText("Push Attributes Update FAILED!", *request));
  // Goes back through UpdatePushToken, so the retry waits for the handshake again and repeats
  // every check. A token delivered in the meantime ends it at IsPushTokenSent.
  RetryLater([this, pushToken = std::move(pushToken), oneSignalId = std::move(oneSignalId)] {
    UpdatePushToken(pushToken, oneSignalId);
  });
}

// ---- attribution ----

void ZelGmReporting::UpdatePlayerAttribution() {
  CoroutineController::StartCoroutine(UpdatePlayerAdjustAttributionRoutine(_lifeline.Get()));
}

engine::Routine ZelGmReporting::UpdatePlayerAdjustAttributionRoutine(detail::Lifeline::Watch alive) {
  if (alive.expired()) co_return;
  ZelGmConfig* config = ZelGm::Config();
  // The preconditions end the routine without scheduling a retry, so the caller must call again
  // once the handshake is done and conversion data is stored. Only a failed request is retried.
  if (!ZelGm::IsInitialized() || config == nullptr) {
    Log.Error(kNotInitialized, "UpdatePlayerAdjustAttributionRoutine");
    co_return;
  }
  const std::optional<std::string> conversionData = config->ConversionData();
  if (!conversionData || conversionData->empty()) {
    Log.Error("Conversion Data is EMPTY!");
    co_return;
  }
  if (config->IsAttributionUpdated()) {
    Log.Error("Player Attribution data is ALREADY updated!");
    co_return;
  }
  engine::WebForm form = PlayerRequest();
  form.AddField("conversionData", *conversionData);
  const std::unique_ptr<engine::WebRequest> request =
      ZelGm::Post(kAttributionPath, std::move(form), kTimeoutSeconds);
  Log.Info("Sending UpdatePlayerAppsFlyerAttributes request");
  engine::WaitUntil response{[r = request.get()] { return r->IsDone(); }};
  co_yield std::move(response);
  if (alive.expired()) co_return;

  std::optional<ZelkorUtils::JsonMap> result;
  if (request->ResponseCode() == 200 && ZelGmHelper::GetServerResult(request->Text(), result)) {
    // Stored before the configuration is checked, so the getter has the answer even if the config
    // is gone. The dereference relies on GetServerResult filling result whenever it returns true.
    _appsFlyerAttributionParameters = *result;
    ZelGmConfig* current = ZelGm::Config();
    if (current == nullptr) co_return;
    // Marked before the members are read, so a missing or malformed member does not cause the
    // report to be sent again.
    current->SetIsAttributionUpdated(true);
    // Copies one member of the answer into the configuration through the given setter. With
    // refSource "a", refCampaign 5 and no other members, refSource is stored, refCampaign is
    // skipped with a warning and the remaining values keep what they had. Capturing by reference
    // is fine because the calls below run before the coroutine ends.
    const auto take = [&](std::string_view member, void (ZelGmConfig::*setter)(const std::optional<std::string>&)) {
      const ZelkorUtils::JsonValue* value = result->Find(member);
      if (value == nullptr) return;
      if (const std::string* text = value->AsString()) {
        (current->*setter)(*text);
      } else {
        Log.Warning("Attribution member " + std::string(member) + " is not a string and is ignored");
      }
    };
    take("refSource", &ZelGmConfig::SetRefSource);
    take("refCampaign", &ZelGmConfig::SetRefCampaign);
    take("refAdGroup", &ZelGmConfig::SetRefAdGroup);
    take("refCreative", &ZelGmConfig::SetRefCreative);
    Log.Info(fmt::format(
        "Player Attribution data is updated successfully:\nRefSource:{0}\nRefCampaign:{1}\nRefAdGroup:{2}\nRefCreative:{3}",
        current->RefSource().value_or(""), current->RefCampaign().value_or(""), current->RefAdGroup().value_or(""),
        current->RefCreative().value_or("")));
    co_return;
  }
  Log.Error(FailureText("UpdatePlayerAppsFlyerAttribution FAILED!", *request));
  RetryLater([this] { UpdatePlayerAttribution(); });
}

}  // namespace ZelkorGM
