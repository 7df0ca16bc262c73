/*
 * Measures foreground play time and collects ad impressions, keeps both in PlayerPrefs, and
 * delivers them to the GM service. A stopwatch feeds the stored duration on a timer, on pause or
 * focus loss and at quit, while ads are merged into a stored impression text. With legacy
 * marketing on, a report is one form built from counters, which are added back if the request
 * fails. Otherwise the seconds and impressions become a keyed entry in a pending store, the
 * pending entries are posted together, and the delivered keys move to a second store until a
 * separate request confirms them. One flag keeps two such deliveries from overlapping, and
 * PlayerPrefs lets unfinished work continue in the next run.
 */
#include "gm/ZelGmSessionReporting.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <fmt/format.h>

#include "engine/io/PlayerPrefs.h"
#include "engine/net/WebRequest.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmControllerBase.h"
#include "gm/ZelGmHelper.h"
#include "gm/ZelGmIDFAController.h"
#include "gm/detail/GmConvert.h"
#include "gm/detail/GmNumbers.h"
#include "gm/detail/SessionJson.h"
#include "runtime/CoroutineController.h"

namespace ZelkorGM {
namespace {

using Models::UpdateSession::ImpressionData;
using Models::UpdateSession::ImpressionDataContainer;
using Models::UpdateSession::SentSessionDataContainer;
using ZelkorCoroutine::CoroutineController;
using ZelkorUtils::Models::AdFormat;

constexpr std::string_view kUpdateSessionPath = "/updateSession";
constexpr std::string_view kUpdateSessionDataPath = "/updateSessionData";
constexpr std::string_view kUpdateSessionDataSuccessPath = "/updateSessionDataSuccess";
// Applies to the session data and confirmation requests; the legacy report passes 0 instead.
constexpr int kRequestTimeoutSeconds = 10;
// Serves as the fallback for absent stored values, as the text written to reset them, and as the
// literal compared against to detect that no impressions are stored. These uses must keep the same
// text, or an empty store would be reported as an entry.
constexpr std::string_view kEmptyObject = "{}";
constexpr std::string_view kNotInitialized = "Zelkor GM is NOT initialized yet!";

// Empty pieces are skipped, so an empty text yields no keys and "a,,b" yields a and b. The loop
// condition includes text.size() so that the step past a trailing comma still ends normally.
std::vector<std::string> SplitKeys(std::string_view text) {
  std::vector<std::string> keys;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) keys.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return keys;
}

// Inverse of SplitKeys as long as no key contains a comma; the keys from NewEntryKey are a number,
// an underscore and a number.
std::string JoinKeys(const std::vector<std::string>& keys) {
  std::string joined;
  for (const std::string& key : keys) {
    if (!joined.empty()) joined += ',';
    joined += key;
  }
  return joined;
}

std::string FailureText(std::string_view what, const engine::WebRequest& request) {
  return fmt::format("{0} FAILED!\nresponseCode: {1}\nerror: {2}\ntext: {3}", what, request.ResponseCode(),
                     request.Error(), ZelGmHelper::BodyForLog(request.Text()));
}

}  // namespace

ZelGmSessionReporting::ZelGmSessionReporting() {
  // Must come before any ad is saved: StoreImpressions rewrites the whole stored text from memory,
  // so impressions of an earlier run that were not loaded first would be overwritten.
  LoadImpressions();
  ZelGmIDFAController::IDFANativeUiAuthorizationInitiated.Subscribe(
      this, &ZelGmSessionReporting::OnNativeUiAuthorizationInitiated);
  ZelGmIDFAController::AuthorizationStatusChanged.Subscribe(this,
                                                            &ZelGmSessionReporting::OnAuthorizationStatusChanged);
  // The callback may run after this object is gone, so it tests the lifeline before touching the
  // captured this. The same pattern guards the delayed retries below.
  ZelGmControllerBase::DoAfterInitialized([this, alive = _lifeline.Get()] {
    if (!alive.expired()) OnControllerInitialized();
  });
  ZelGm::DoAfterInitialized([this, alive = _lifeline.Get()] {
    if (!alive.expired()) OnGmInitialized();
  });
}

ZelGmSessionReporting::~ZelGmSessionReporting() {
  ZelGmIDFAController::IDFANativeUiAuthorizationInitiated.Unsubscribe(
      this, &ZelGmSessionReporting::OnNativeUiAuthorizationInitiated);
  ZelGmIDFAController::AuthorizationStatusChanged.Unsubscribe(this,
                                                              &ZelGmSessionReporting::OnAuthorizationStatusChanged);
  // The relays are subscribed in OnControllerInitialized, which may not have run yet when the
  // object is destroyed.
  if (_listensToRelays) {
    ZelGmControllerBase::PauseStateChanged.Unsubscribe(this, &ZelGmSessionReporting::OnPauseStateChanged);
    ZelGmControllerBase::FocusStateChanged.Unsubscribe(this, &ZelGmSessionReporting::OnFocusStateChanged);
    ZelGmControllerBase::ApplicationQuit.Unsubscribe(this, &ZelGmSessionReporting::OnApplicationQuit);
  }
  StopIntervalRoutine();
  if (_storePlayTimeRoutine && CoroutineController::IsCoroutineRunning(*_storePlayTimeRoutine)) {
    CoroutineController::StopCoroutine(*_storePlayTimeRoutine);
  }
}

void ZelGmSessionReporting::OnControllerInitialized() {
  ZelGmControllerBase::PauseStateChanged.Subscribe(this, &ZelGmSessionReporting::OnPauseStateChanged);
  ZelGmControllerBase::FocusStateChanged.Subscribe(this, &ZelGmSessionReporting::OnFocusStateChanged);
  ZelGmControllerBase::ApplicationQuit.Subscribe(this, &ZelGmSessionReporting::OnApplicationQuit);
  _listensToRelays = true;
  // Time counts from here, before the handshake; ReportSession banks seconds even while the client
  // is not initialized.
  _stopwatch.Start();
  // Reports wait for the handshake and pause while sends fail; the seconds are stored anyway.
  engine::Routine routine = StorePlayTimeInInterval(_lifeline.Get());
  // The key has to be read before the move hands the routine over; the destructor needs it to stop
  // the routine.
  _storePlayTimeRoutine = routine.Identity().GeneratedKey();
  CoroutineController::StartCoroutine(std::move(routine), *_storePlayTimeRoutine);
}

engine::Routine ZelGmSessionReporting::StorePlayTimeInInterval(detail::Lifeline::Watch alive) {
  while (true) {
    co_yield engine::WaitForSecondsRealtime{static_cast<float>(SendSessionDataInterval)};
    // The object can be destroyed during the wait, so the lifeline is tested after each resume and
    // before any member is used.
    if (alive.expired()) co_return;
    StorePlayTime();
  }
}

// Moves the running stretch into the stored duration without sending anything, so a kill loses at
// most the time since the last pass. Later reports add just what the stopwatch gathered since
// then.
void ZelGmSessionReporting::StorePlayTime() {
  if (!_stopwatch.IsRunning()) return;
  const int seconds = RoundedSeconds(_stopwatch.ElapsedSeconds());
  // Returns without restarting, so a stretch too short to round to one second keeps growing until
  // the next pass.
  if (seconds < 1) return;
  // Measuring starts again from zero, which keeps the seconds banked on the next line from being
  // counted a second time by a pause or interval report.
  _stopwatch.Restart();
  SetDuration(detail::GmNumbers::AddClamped(Duration(), seconds));
}

void ZelGmSessionReporting::OnGmInitialized() {
  // In legacy mode no interval routine is started; reports then come from the pause, focus and
  // quit handlers.
  if (IsLegacyMarketingEnabled()) return;
  if (!SentSessionData().empty()) {
    ReportSession(0, false);
  } else if (!UpdatedSessionDataKeyString().empty()) {
    NotifyServerWithKeys();
  }
  // Has to follow ReportSession, because building a session data report stops the interval
  // routine.
  StartIntervalRoutine();
}

bool ZelGmSessionReporting::IsLegacyMarketingEnabled() { return ZelGm::GameSettings().LegacyMarketingEnabled(); }

int ZelGmSessionReporting::RoundedSeconds(double seconds) { return detail::GmNumbers::RoundToInt(seconds); }

// ---- timing ----

void ZelGmSessionReporting::TimerHandling(bool stop) {
  // Pause and focus loss often arrive together. The first one stops the watch and reports; the
  // second finds it stopped and does nothing, so the stretch is counted once. Resuming is
  // symmetric: a watch that already runs is not restarted, which would drop its elapsed time.
  if (stop && _stopwatch.IsRunning()) {
    _stopwatch.Stop();
    ReportSession(RoundedSeconds(_stopwatch.ElapsedSeconds()), true);
  } else if (!stop && !_stopwatch.IsRunning()) {
    _stopwatch.Restart();
  }
}

void ZelGmSessionReporting::OnPauseStateChanged(bool paused) { TimerHandling(paused); }

void ZelGmSessionReporting::OnFocusStateChanged(bool focused) { TimerHandling(!focused); }

// A quit without a pause (desktop) banks the stretch like a pause; the report itself goes
// out with the next run if this one ends first.
void ZelGmSessionReporting::OnApplicationQuit() { TimerHandling(true); }

void ZelGmSessionReporting::OnNativeUiAuthorizationInitiated(bool atStart, bool /*isInitial*/, int /*count*/) {
  // The watch then stays stopped until an authorization status change, a resume or a regained
  // focus reaches TimerHandling(false).
  if (atStart) _stopwatch.Stop();
}

void ZelGmSessionReporting::OnAuthorizationStatusChanged(Models::IDFAAuthorizationStatus /*status*/) {
  TimerHandling(false);
}

void ZelGmSessionReporting::StartIntervalRoutine() {
  // Stopping first keeps a single interval routine alive when this is called again, for example at
  // start and then after the first delivery.
  StopIntervalRoutine();
  engine::Routine routine = SendSessionDataInInterval(_lifeline.Get());
  const std::string key = routine.Identity().GeneratedKey();
  CoroutineController::StartCoroutine(std::move(routine), key);
  _sendSessionDataInIntervalEnumerator = key;
}

void ZelGmSessionReporting::StopIntervalRoutine() {
  // No key means nothing was started or it was already stopped, so repeated calls are harmless.
  // The key is dropped below even if the routine has ended by itself.
  if (!_sendSessionDataInIntervalEnumerator) return;
  if (CoroutineController::IsCoroutineRunning(*_sendSessionDataInIntervalEnumerator)) {
    CoroutineController::StopCoroutine(*_sendSessionDataInIntervalEnumerator);
  }
  _sendSessionDataInIntervalEnumerator.reset();
}

bool ZelGmSessionReporting::IsIntervalRoutineRunning() const {
  return _sendSessionDataInIntervalEnumerator &&
         CoroutineController::IsCoroutineRunning(*_sendSessionDataInIntervalEnumerator);
}

engine::Routine ZelGmSessionReporting::SendSessionDataInInterval(detail::Lifeline::Watch alive) {
  while (true) {
    co_yield engine::WaitForSeconds{static_cast<float>(SendSessionDataInterval)};
    if (alive.expired()) co_return;
    _log.Info("Interval arrived. Send Session Data!");
    // While the app is in the background the stretch has already been reported by the pause or
    // focus handler; reporting it again would count it twice, and restarting the stopwatch
    // would count time the player was away.
    if (!_stopwatch.IsRunning()) continue;
    _stopwatch.Stop();
    // The stopwatch holds just the part not yet banked by StorePlayTime. With 25 s stored and 5 s
    // on the watch, ReportSession stores 30 and reports that sum.
    ReportSession(RoundedSeconds(_stopwatch.ElapsedSeconds()), true);
    _stopwatch.Restart();
  }
}

// ---- reports ----

void ZelGmSessionReporting::ReportSession(int duration, bool updateDuration) {
  // Seconds are banked before any of the checks below can return, so a report refused for a
  // missing handshake or a running send leaves them stored for the next one. With updateDuration
  // false the duration argument is not used, which suits a resend whose seconds already sit in a
  // pending entry.
  if (updateDuration) SetDuration(detail::GmNumbers::AddClamped(Duration(), duration));
  if (!ZelGm::IsInitialized()) return;
  if (IsLegacyMarketingEnabled()) {
    LegacyReport();
    return;
  }
  if (_isSessionDataUpdateInProgress) {
    _log.Error("Task Is Already Running!");
    return;
  }
  // Set here and cleared on the paths that end a delivery: the early returns of
  // ReportSessionForNewMarketing and both outcomes of AwaitSessionData. A new return path on a
  // living object must clear it too, or later reports would be refused.
  _isSessionDataUpdateInProgress = true;
  ReportSessionForNewMarketing(updateDuration);
}

void ZelGmSessionReporting::LegacyReport() {
  if (!ZelGm::IsInitialized()) {
    _log.Error(kNotInitialized);
    return;
  }
  // A snapshot of the amounts in this request. The live counters are reset right after sending, so
  // AwaitLegacyReport needs the copy to restore them on failure.
  LegacyAmounts sent;
  sent.duration = Duration();
  if (sent.duration < 1) {
    _log.Error("Duration can NOT be lower than 1!");
    return;
  }
  sent.rewarded = _rewardedCountInCurrentSession;
  sent.interstitial = _interstitialCountInCurrentSession;
  sent.banner = _bannerCountInCurrentSession;
  sent.bannerRevenue = _estimatedBannerRevenue;
  sent.interstitialRevenue = _estimatedInterstitialRevenue;
  sent.rewardedRevenue = _estimatedRewardedRevenue;

  engine::WebForm form = ZelGm::CreateRequest();
  form.AddField("playerId", ZelGm::PlayerId());
  form.AddField("duration", sent.duration);
  form.AddField("rewardedWatched", sent.rewarded);
  form.AddField("interstitialWatched", sent.interstitial);
  form.AddField("bannerWatched", sent.banner);
  // The form carries the revenues converted to int, while the snapshot keeps the doubles, so a
  // failed report puts back the exact amounts.
  form.AddField("estBannerRevenue", detail::GmNumbers::TruncateToInt(sent.bannerRevenue));
  form.AddField("estInterstitialRevenue", detail::GmNumbers::TruncateToInt(sent.interstitialRevenue));
  form.AddField("estRewardedRevenue", detail::GmNumbers::TruncateToInt(sent.rewardedRevenue));
  std::unique_ptr<engine::WebRequest> request = ZelGm::Post(kUpdateSessionPath, std::move(form), /*timeoutSeconds=*/0);
  // Each report keeps its own request alive until the answer; reports may overlap.
  CoroutineController::StartCoroutine(AwaitLegacyReport(std::move(request), sent, _lifeline.Get()),
                                      "ZelGmSessionReportingLegacyReport#" + std::to_string(++_legacyReportCount));

  // Reset at sending and not at the answer, so ads watched while the request runs belong to the
  // next report. ClearImpressionData below also sets the stored duration to 0.
  _rewardedCountInCurrentSession = 0;
  _interstitialCountInCurrentSession = 0;
  _bannerCountInCurrentSession = 0;
  _estimatedBannerRevenue = 0.0;
  _estimatedInterstitialRevenue = 0.0;
  _estimatedRewardedRevenue = 0.0;
  ClearImpressionData();
}

engine::Routine ZelGmSessionReporting::AwaitLegacyReport(std::unique_ptr<engine::WebRequest> request,
                                                         LegacyAmounts sent, detail::Lifeline::Watch alive) {
  // The raw pointer stays valid because the routine's own frame holds the request until it ends.
  engine::WaitUntil response{[r = request.get()] { return r->IsDone(); }};
  co_yield std::move(response);
  if (alive.expired() || request->ResponseCode() == 200) co_return;
  // The service did not take the numbers: they go out again with the next report.
  _log.Error(FailureText("UpdateSession", *request));
  // Added to the current values, which may have grown during the request: 3 rewarded ads sent and
  // 1 watched meanwhile give 4 after a failure.
  SetDuration(detail::GmNumbers::AddClamped(Duration(), sent.duration));
  _rewardedCountInCurrentSession += sent.rewarded;
  _interstitialCountInCurrentSession += sent.interstitial;
  _bannerCountInCurrentSession += sent.banner;
  _estimatedBannerRevenue += sent.bannerRevenue;
  _estimatedInterstitialRevenue += sent.interstitialRevenue;
  _estimatedRewardedRevenue += sent.rewardedRevenue;
}

std::string ZelGmSessionReporting::NewEntryKey(const SentSessionDataContainer& pending) {
  const auto now = std::chrono::floor<std::chrono::seconds>(ZelGm::ServerTimeNow()).time_since_epoch().count();
  // The last second used is stored too: a relaunch within the same second, or a clock that
  // went back, must not repeat an earlier run's key.
  const std::int64_t storedLast =
      detail::GmConvert::ParseInt64(engine::PlayerPrefs::GetString(LastEntrySecondsKey)).value_or(0);
  // The key's seconds are the latest of the server time and one past either remembered value. For
  // player 42 with server second 1000 and stored last second 1000, the result is 1001 and the key
  // "42_1001". An absent or unreadable stored value counts as 0 and so does not hold the clock
  // back.
  std::int64_t seconds = std::max({now, _lastEntrySeconds + 1, storedLast + 1});
  const std::string prefix = std::to_string(ZelGm::PlayerId()) + "_";
  // Two reports within one second would share a key, and the service keeps one entry per key.
  const auto taken = [&](const std::string& key) {
    return std::any_of(pending.SentImpressionDataList.begin(), pending.SentImpressionDataList.end(),
                       [&](const Models::UpdateSession::SentSessionData& entry) { return entry.Key == key; });
  };
  while (taken(prefix + std::to_string(seconds))) ++seconds;
  _lastEntrySeconds = seconds;
  // Written before the entry itself is stored. A kill in between merely skips a number, while the
  // reverse order could let the next run repeat a key.
  engine::PlayerPrefs::SetString(LastEntrySecondsKey, std::to_string(seconds));
  return prefix + std::to_string(seconds);
}

void ZelGmSessionReporting::ReportSessionForNewMarketing(bool updateDuration) {
  if (!ZelGm::IsInitialized()) {
    _log.Error(kNotInitialized);
    _isSessionDataUpdateInProgress = false;
    return;
  }
  const int duration = Duration();
  // Applies to reports that bring new time. A resend passes updateDuration false and goes on with
  // 0 seconds, since entries from earlier attempts may still be waiting. Returning here, ahead of
  // StopIntervalRoutine, leaves the interval routine running.
  if (updateDuration && duration < 1) {
    _log.Error("Duration can NOT be lower than 1!");
    _isSessionDataUpdateInProgress = false;
    return;
  }
  StopIntervalRoutine();

  // Entries of earlier undelivered reports are read back first and the new one is appended, so one
  // request carries the whole backlog.
  SentSessionDataContainer pending;
  if (const std::optional<std::string> error = detail::SessionJson::Decode(SentSessionData(), pending)) {
    _log.Error("Stored session data is CORRUPTED and will be replaced: " + *error, "ReportSessionForNewMarketing");
  }
  const std::string raw = RawImpressionData();
  // A resend with no new seconds and no new impressions adds no entry and uses up no key; it posts
  // just what is already pending. With 90 s and no impressions, an entry of 90 s is added.
  if (duration > 0 || raw != kEmptyObject) {
    Models::UpdateSession::SentSessionData entry;
    entry.Key = NewEntryKey(pending);
    entry.Duration = duration;
    entry.ImpressionData = raw;
    _log.Debug(fmt::format("NewSessionData: Duration: {0}, ImpressionData: {1} ", duration, raw));
    pending.SentImpressionDataList.push_back(std::move(entry));
    // The entry is stored before the seconds are cleared: a kill in between repeats them
    // in a second entry instead of losing them.
    SetSentSessionData(detail::SessionJson::Encode(pending));
    // The seconds and impressions now live in the pending entry, so the collecting stores are
    // emptied. Play time and ads during the request start a fresh entry.
    ClearImpressionData();
  }

  // Collected from the old entries as well as the new one, because the delivery confirms
  // everything the request carries.
  std::vector<std::string> keys;
  keys.reserve(pending.SentImpressionDataList.size());
  for (const auto& entry : pending.SentImpressionDataList) keys.push_back(entry.Key);
  if (keys.empty()) {
    _isSessionDataUpdateInProgress = false;
    return;
  }

  // Encoded before pending is moved into the waiting routine below.
  std::string sessionData = detail::SessionJson::Encode(pending);
  _log.Info("Sending Session Data:\n" + sessionData);
  engine::WebForm form = ZelGm::CreateRequest();
  form.AddField("playerId", ZelGm::PlayerId());
  form.AddField("sessionData", sessionData);
  std::unique_ptr<engine::WebRequest> request =
      ZelGm::Post(kUpdateSessionDataPath, std::move(form), kRequestTimeoutSeconds);
  CoroutineController::StartCoroutine(
      AwaitSessionData(std::move(request), std::move(pending), std::move(keys), duration, _lifeline.Get()));
}

engine::Routine ZelGmSessionReporting::AwaitSessionData(std::unique_ptr<engine::WebRequest> request,
                                                        SentSessionDataContainer pending,
                                                        std::vector<std::string> keys, int duration,
                                                        detail::Lifeline::Watch alive) {
  engine::WaitUntil response{[r = request.get()] { return r->IsDone(); }};
  co_yield std::move(response);
  // The entries are still in the pending store at this point, so leaving here does not lose them.
  if (alive.expired()) co_return;

  if (request->ResponseCode() != 200) {
    _log.Error(FailureText("ReportSessionForNewMarketing", *request));
    // The failed entries stay stored under their keys. The retry passes updateDuration false, so
    // the old duration is not banked again; seconds gathered meanwhile go out as an additional
    // entry.
    CoroutineController::DoAfterGivenTime(
        static_cast<float>(RetryInterval),
        [this, watch = _lifeline.Get(), duration] {
          if (!watch.expired()) ReportSession(duration, false);
        },
        std::string(RetrySessionDataKey), /*overrideIfExists=*/false, /*ignoreTimeScale=*/true);
    _isSessionDataUpdateInProgress = false;
    co_return;
  }

  // The keys to confirm are stored before the entries are forgotten: a kill in between sends
  // the entries once more (same keys) instead of leaving them unconfirmed for good.
  const std::string sent = JoinKeys(keys);
  const std::string stored = UpdatedSessionDataKeyString();
  // Appended, because keys of an earlier delivery may still wait for confirmation: "42_1000"
  // stored and "42_1001" sent give "42_1000,42_1001".
  SetUpdatedSessionDataKeyString(stored.empty() ? sent : stored + "," + sent);
  auto& entries = pending.SentImpressionDataList;
  for (const std::string& key : keys) {
    // Searches from the back and removes one entry per key. A reverse iterator's base() points one
    // past its element, so std::next(last).base() is the forward iterator to the element itself.
    const auto last = std::find_if(entries.rbegin(), entries.rend(),
                                   [&](const Models::UpdateSession::SentSessionData& e) { return e.Key == key; });
    if (last != entries.rend()) entries.erase(std::next(last).base());
  }
  // Writing back the copy taken at sending overwrites no newer entry, because the in-progress flag
  // keeps another report from appending until this routine is done.
  SetSentSessionData(entries.empty() ? std::string(kEmptyObject) : detail::SessionJson::Encode(pending));
  NotifyServerWithKeys();
  // Building the report stopped the interval routine; a delivery sets it going again with a full
  // interval ahead.
  StartIntervalRoutine();
  _isSessionDataUpdateInProgress = false;
}

void ZelGmSessionReporting::NotifyServerWithKeys() {
  if (UpdatedSessionDataKeyString().empty()) {
    _log.Error("No keys to notify server!", "NotifyServer");
    return;
  }
  CoroutineController::StartCoroutine(NotifyServerRoutine(_lifeline.Get()));
}

engine::Routine ZelGmSessionReporting::NotifyServerRoutine(detail::Lifeline::Watch alive) {
  // Tested before the first member access, since nothing here relies on the routine starting while
  // the object still exists.
  if (alive.expired()) co_return;
  if (!ZelGm::IsInitialized()) {
    _log.Info(kNotInitialized);
    co_return;
  }
  // Kept as a local copy, because the stored list can grow while the request runs and the answer
  // confirms exactly these keys.
  const std::string keys = UpdatedSessionDataKeyString();
  if (keys.empty()) {
    _log.Error("No keys to notify server!", "NotifyServer");
    co_return;
  }
  _log.Info("Sending UpdateSessionDataSuccess with: " + keys);
  engine::WebForm form = ZelGm::CreateRequest();
  form.AddField("keys", keys);
  const std::unique_ptr<engine::WebRequest> request =
      ZelGm::Post(kUpdateSessionDataSuccessPath, std::move(form), kRequestTimeoutSeconds);
  engine::WaitUntil response{[r = request.get()] { return r->IsDone(); }};
  co_yield std::move(response);
  if (alive.expired()) co_return;

  if (request->ResponseCode() == 200) {
    _log.Info("UpdateSessionDataSuccess successful");
    // Only the keys this request carried are confirmed; keys delivered while it was in
    // flight stay for the next confirmation.
    std::vector<std::string> remaining = SplitKeys(UpdatedSessionDataKeyString());
    // With "a,b" sent and "a,b,c" stored by now, "c" remains. A key that is no longer stored,
    // because an overlapping confirmation removed it, is passed over.
    for (const std::string& confirmed : SplitKeys(keys)) {
      const auto it = std::find(remaining.begin(), remaining.end(), confirmed);
      if (it != remaining.end()) remaining.erase(it);
    }
    SetUpdatedSessionDataKeyString(JoinKeys(remaining));
    co_return;
  }
  _log.Error(FailureText("NotifyServer", *request));
  // The keys stay stored, and the retry reads the list anew, so it also carries keys delivered
  // during the wait.
  CoroutineController::DoAfterGivenTime(
      static_cast<float>(RetryInterval),
      [this, watch = _lifeline.Get()] {
        if (!watch.expired()) NotifyServerWithKeys();
      },
      std::string(RetrySessionSuccessDataKey), /*overrideIfExists=*/false, /*ignoreTimeScale=*/true);
}

// The index holds positions in the collection, so the two must be cleared together. The duration
// goes as well, so callers must first have put the seconds into an entry or a snapshot.
void ZelGmSessionReporting::ClearImpressionData() {
  _impressionDataCollection.clear();
  _impressionIndex.clear();
  SetRawImpressionData(kEmptyObject);
  SetDuration(0);
}

// ---- ad data ----

void ZelGmSessionReporting::SaveAdWatched(AdFormat adFormat) {
  // These counters feed the legacy report alone; the impression built below feeds the stored text
  // that the session data report sends. Both are kept, whichever mode is active.
  switch (adFormat) {
    case AdFormat::Banner:
      ++_bannerCountInCurrentSession;
      break;
    case AdFormat::RewardedVideo:
      ++_rewardedCountInCurrentSession;
      break;
    case AdFormat::Interstitial:
      ++_interstitialCountInCurrentSession;
      break;
    // Formats without a counter are refused before an impression is created, so neither path
    // counts them.
    case AdFormat::None:
    case AdFormat::Native:
    default:
      _log.Error("Enter a valid AdFormat! Current AdFormat: " + std::string(ZelkorUtils::Models::AdFormatName(adFormat)));
      return;
  }
  ImpressionData impression;
  impression.AdNetwork = "NaN";
  impression.WatchCount = 1;
  impression.AdRevenue = 0.0;
  SaveAdWatched(impression);
  _log.Info("Ad Watch is count");
}

void ZelGmSessionReporting::SaveAdWatched(const ImpressionData& impressionData) {
  // Network and format together identify a record, so the same network has separate totals for
  // each format.
  const std::string key = impressionData.AdNetwork + "_" + impressionData.AdUnitFormat;
  if (const auto it = _impressionIndex.find(key); it != _impressionIndex.end()) {
    ImpressionData& stored = _impressionDataCollection[it->second];
    // Only the count and the revenue are added up; the other fields keep the values of the first
    // impression with this key. A stored count of 2 and revenue of 0.5 become 3 and 0.7 after one
    // more watch worth 0.2.
    stored.WatchCount = detail::GmNumbers::AddClamped(stored.WatchCount, impressionData.WatchCount);
    stored.AdRevenue += impressionData.AdRevenue;
  } else {
    // The size before push_back is the position the new record is about to take, so this line must
    // stay ahead of it.
    _impressionIndex.emplace(key, _impressionDataCollection.size());
    _impressionDataCollection.push_back(impressionData);
  }
  // Needed after each change: reports read the stored text, not the collection in memory, and the
  // text also survives a kill.
  StoreImpressions();
}

void ZelGmSessionReporting::UpdateEstimatedAdRevenue(double revenue, AdFormat adFormat) {
  // These estimates are sent just by the legacy report, so in the other mode they would pile up
  // unused.
  if (!IsLegacyMarketingEnabled()) {
    _log.Info("Can not update estimated ad revenues because legacy marketing is not enabled!");
    return;
  }
  switch (adFormat) {
    case AdFormat::RewardedVideo:
      _estimatedRewardedRevenue += revenue;
      break;
    case AdFormat::Interstitial:
      _estimatedInterstitialRevenue += revenue;
      break;
    case AdFormat::Banner:
      _estimatedBannerRevenue += revenue;
      break;
    case AdFormat::None:
    case AdFormat::Native:
    default:
      break;
  }
  _log.Info(fmt::format("Updated estimated ad revenue for {0} by {1}", ZelkorUtils::Models::AdFormatName(adFormat),
                        detail::GmConvert::FormatDouble(revenue)));
}

void ZelGmSessionReporting::StoreImpressions() {
  ImpressionDataContainer container;
  // The complete list is written each time, replacing the previous text.
  container.impressionDataList = _impressionDataCollection;
  SetRawImpressionData(detail::SessionJson::Encode(container));
}

// Impressions stored by an earlier run that were not reported yet are aggregated on, so the
// next stored text still holds them.
void ZelGmSessionReporting::LoadImpressions() {
  const std::string raw = RawImpressionData();
  if (raw == kEmptyObject) return;
  ImpressionDataContainer container;
  if (const std::optional<std::string> error = detail::SessionJson::Decode(raw, container)) {
    // Unreadable text must not travel as an entry's impression data either.
    _log.Error("Stored impression data is CORRUPTED and will be ignored: " + *error, "LoadImpressions");
    // ReportSessionForNewMarketing copies the raw text into an entry without decoding it, so the
    // store itself has to be reset here, not just the collection in memory.
    SetRawImpressionData(kEmptyObject);
    return;
  }
  // Goes through the same key and index as SaveAdWatched, so later ads add to the restored
  // records, and duplicate keys in the stored text end up as one record.
  for (const ImpressionData& impression : container.impressionDataList) {
    const std::string key = impression.AdNetwork + "_" + impression.AdUnitFormat;
    if (const auto it = _impressionIndex.find(key); it != _impressionIndex.end()) {
      _impressionDataCollection[it->second].WatchCount += impression.WatchCount;
      _impressionDataCollection[it->second].AdRevenue += impression.AdRevenue;
    } else {
      _impressionIndex.emplace(key, _impressionDataCollection.size());
      _impressionDataCollection.push_back(impression);
    }
  }
}

// ---- stored values ----

std::optional<std::string> ZelGmSessionReporting::ReadPendingEntries(std::string_view text,
                                                                     SentSessionDataContainer& out) {
  return detail::SessionJson::Decode(text, out);
}

std::optional<std::string> ZelGmSessionReporting::ReadImpressions(std::string_view text,
                                                                  ImpressionDataContainer& out) {
  return detail::SessionJson::Decode(text, out);
}

std::string ZelGmSessionReporting::RawImpressionData() const {
  return engine::PlayerPrefs::GetString(RawImpressionDataKey, kEmptyObject);
}

void ZelGmSessionReporting::SetRawImpressionData(std::string_view value) {
  engine::PlayerPrefs::SetString(RawImpressionDataKey, value);
}

// Holds entries not yet accepted by the service, including those of earlier runs.
std::string ZelGmSessionReporting::SentSessionData() const {
  return engine::PlayerPrefs::GetString(SentSessionDataKey, kEmptyObject);
}

void ZelGmSessionReporting::SetSentSessionData(std::string_view value) {
  engine::PlayerPrefs::SetString(SentSessionDataKey, value);
}

// Holds the comma-joined keys of entries the service accepted but whose confirmation has not
// succeeded yet.
std::string ZelGmSessionReporting::UpdatedSessionDataKeyString() const {
  return engine::PlayerPrefs::GetString(UpdatedSessionDataKeysKey, "");
}

void ZelGmSessionReporting::SetUpdatedSessionDataKeyString(std::string_view value) {
  engine::PlayerPrefs::SetString(UpdatedSessionDataKeysKey, value);
}

// Seconds banked but not yet part of an entry or a legacy report. They persist across runs, so a
// new run adds to what the last one left.
int ZelGmSessionReporting::Duration() const { return engine::PlayerPrefs::GetInt(DurationKey, 0); }

void ZelGmSessionReporting::SetDuration(int seconds) { engine::PlayerPrefs::SetInt(DurationKey, seconds); }

}  // namespace ZelkorGM
