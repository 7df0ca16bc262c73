#pragma once
// ZelGmSessionReporting: tells the GM service how long the player has had the
// app in the foreground and which ads were watched. Owned by the account
// reporting (ZelGm::Reporting()->SessionReporting()).
//
// Timing. A real-time stopwatch runs while the app is in the foreground once
// the GM controller's start-up is complete. Pausing, losing focus or quitting
// (whichever comes first) ends a stretch: its whole seconds are added to the
// stored "gmSessionDuration" and reported.
//
// Schemes, chosen by the server's legacyMarketingEnabled:
//   - impression-based (the default): each report turns the stored seconds and
//     impressions into a pending entry keyed "<playerId>_<server Unix seconds>",
//     kept in "gmSentImpressionData", and sends every pending entry to
//     "{0}/updateSessionData" — every 30 s of game time while in the
//     foreground, and at each pause. Delivered entries are dropped and their
//     keys kept in "gmUpdatedSessionDataKeys" until "{0}/updateSessionDataSuccess"
//     confirms them. Failed deliveries and confirmations retry after 10 s of
//     real time ("RetrySessionData", "RetrySessionSuccess"). One report at a time.
//   - legacy: each stretch goes out as one "{0}/updateSession" request with the
//     seconds, the ad watches by format and the estimated revenues; when that
//     request fails, its numbers are added back and go out with the next one.
//
// Storage. Each step is one committed write of a complete value; the order of
// the writes makes a kill at any moment cost at most a repeated entry or key
// (the service sees the same key twice), never a lost one. A stored value that
// cannot be read is reported and replaced by the next write.
//
// Main thread only.
//
// Sections: keys; ad data; reports; stored values; inspection.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Routine.h"
#include "gm/Models/AdFormat.h"
#include "gm/Models/IDFAAuthorizationStatus.h"
#include "gm/Models/UpdateSession/ImpressionData.h"
#include "gm/Models/UpdateSession/ImpressionDataContainer.h"
#include "gm/Models/UpdateSession/SentSessionDataContainer.h"
#include "gm/detail/GmStopwatch.h"
#include "gm/detail/Lifeline.h"
#include "runtime/ZelLog.h"

namespace engine {
class WebRequest;
}

namespace ZelkorGM {

class ZelGmSessionReporting {
 public:
  // ---- keys ----

  /// Store key of the aggregated impressions (JSON of an ImpressionDataContainer, "{}" when none).
  static constexpr std::string_view RawImpressionDataKey = "gmRawImpressionData";
  /// Store key of the pending entries (JSON of a SentSessionDataContainer, "{}" when none).
  static constexpr std::string_view SentSessionDataKey = "gmSentImpressionData";
  /// Store key of the delivered, unconfirmed entry keys, joined with ",".
  static constexpr std::string_view UpdatedSessionDataKeysKey = "gmUpdatedSessionDataKeys";
  /// Store key of the last second used in an entry key, so keys stay unique across launches.
  static constexpr std::string_view LastEntrySecondsKey = "gmLastSessionEntrySeconds";
  /// Store key of the seconds played and not yet turned into a report.
  static constexpr std::string_view DurationKey = "gmSessionDuration";
  /// Routine key of the delayed delivery retry.
  static constexpr std::string_view RetrySessionDataKey = "RetrySessionData";
  /// Routine key of the delayed confirmation retry.
  static constexpr std::string_view RetrySessionSuccessDataKey = "RetrySessionSuccess";
  /// Seconds of real time before a failed delivery or confirmation is tried again.
  static constexpr int RetryInterval = 10;
  /// Seconds of game time between two reports while in the foreground; also the real-time
  /// period at which the stopwatch's seconds are stored, so a kill loses at most one interval.
  static constexpr int SendSessionDataInterval = 30;

  /// Listens to tracking authorization now, to the controller's relays once its start-up is
  /// complete, and starts the reports once the handshake has succeeded.
  ZelGmSessionReporting();
  /// Stops listening and stops the interval routine; pending routines and requests do nothing.
  ~ZelGmSessionReporting();
  ZelGmSessionReporting(const ZelGmSessionReporting&) = delete;
  ZelGmSessionReporting& operator=(const ZelGmSessionReporting&) = delete;

  // ---- ad data ----

  /// Counts a watched Banner, RewardedVideo or Interstitial ad; other formats are logged as invalid.
  void SaveAdWatched(ZelkorUtils::Models::AdFormat adFormat);
  /// Adds an impression to the aggregate of its ad network and unit format, and stores all of them.
  void SaveAdWatched(const Models::UpdateSession::ImpressionData& impressionData);
  /// Adds revenue to the format's estimate (legacy scheme only).
  void UpdateEstimatedAdRevenue(double revenue, ZelkorUtils::Models::AdFormat adFormat);

  // ---- reports ----

  /// Adds duration seconds to the stored total when updateDuration, then reports by the scheme in force.
  void ReportSession(int duration, bool updateDuration);
  /// Confirms the delivered keys with "{0}/updateSessionDataSuccess".
  void NotifyServerWithKeys();
  /// (Re)starts the 30 s interval routine.
  void StartIntervalRoutine();
  /// Stops the interval routine if it runs.
  void StopIntervalRoutine();
  /// Forgets the impressions and the stored seconds.
  void ClearImpressionData();

  // ---- stored values ----

  /// "gmRawImpressionData" ("{}" when absent).
  std::string RawImpressionData() const;
  void SetRawImpressionData(std::string_view value);
  /// "gmSentImpressionData" ("{}" when absent).
  std::string SentSessionData() const;
  void SetSentSessionData(std::string_view value);
  /// "gmUpdatedSessionDataKeys" (empty when absent).
  std::string UpdatedSessionDataKeyString() const;
  void SetUpdatedSessionDataKeyString(std::string_view value);
  /// "gmSessionDuration", in seconds (0 when absent).
  int Duration() const;
  void SetDuration(int seconds);

  /// Reads stored pending entries; on a fault out is unchanged and the reason returned.
  static std::optional<std::string> ReadPendingEntries(std::string_view text,
                                                       Models::UpdateSession::SentSessionDataContainer& out);
  /// Reads stored impressions; on a fault out is unchanged and the reason returned.
  static std::optional<std::string> ReadImpressions(std::string_view text,
                                                    Models::UpdateSession::ImpressionDataContainer& out);

  // ---- inspection ----

  /// A report is being built or sent.
  bool IsSessionDataUpdateInProgress() const { return _isSessionDataUpdateInProgress; }
  /// The 30 s interval routine runs.
  bool IsIntervalRoutineRunning() const;
  /// The play-time stopwatch runs.
  bool IsStopwatchRunning() const { return _stopwatch.IsRunning(); }
  /// Seconds measured by the play-time stopwatch in the current stretch.
  double StopwatchSeconds() const { return _stopwatch.ElapsedSeconds(); }
  /// Rewarded, interstitial and banner watches since the last legacy report.
  int RewardedCount() const { return _rewardedCountInCurrentSession; }
  int InterstitialCount() const { return _interstitialCountInCurrentSession; }
  int BannerCount() const { return _bannerCountInCurrentSession; }
  /// Estimated revenues since the last legacy report.
  double EstimatedBannerRevenue() const { return _estimatedBannerRevenue; }
  double EstimatedInterstitialRevenue() const { return _estimatedInterstitialRevenue; }
  double EstimatedRewardedRevenue() const { return _estimatedRewardedRevenue; }

 private:
  struct LegacyAmounts {
    int duration = 0;
    int rewarded = 0;
    int interstitial = 0;
    int banner = 0;
    double bannerRevenue = 0.0;
    double interstitialRevenue = 0.0;
    double rewardedRevenue = 0.0;
  };

  void TimerHandling(bool stop);
  void OnPauseStateChanged(bool paused);
  void OnFocusStateChanged(bool focused);
  void OnApplicationQuit();
  void OnNativeUiAuthorizationInitiated(bool atStart, bool isInitial, int count);
  void OnAuthorizationStatusChanged(Models::IDFAAuthorizationStatus status);
  void OnControllerInitialized();
  void OnGmInitialized();
  void LegacyReport();
  void ReportSessionForNewMarketing(bool updateDuration);
  std::string NewEntryKey(const Models::UpdateSession::SentSessionDataContainer& pending);
  void StoreImpressions();
  void LoadImpressions();
  static bool IsLegacyMarketingEnabled();
  static int RoundedSeconds(double seconds);

  engine::Routine SendSessionDataInInterval(detail::Lifeline::Watch alive);
  engine::Routine StorePlayTimeInInterval(detail::Lifeline::Watch alive);
  void StorePlayTime();
  engine::Routine AwaitSessionData(std::unique_ptr<engine::WebRequest> request,
                                   Models::UpdateSession::SentSessionDataContainer pending,
                                   std::vector<std::string> keys, int duration, detail::Lifeline::Watch alive);
  engine::Routine NotifyServerRoutine(detail::Lifeline::Watch alive);
  engine::Routine AwaitLegacyReport(std::unique_ptr<engine::WebRequest> request, LegacyAmounts sent,
                                    detail::Lifeline::Watch alive);

  bool _isSessionDataUpdateInProgress = false;
  int _rewardedCountInCurrentSession = 0;
  int _interstitialCountInCurrentSession = 0;
  int _bannerCountInCurrentSession = 0;
  double _estimatedBannerRevenue = 0.0;
  double _estimatedInterstitialRevenue = 0.0;
  double _estimatedRewardedRevenue = 0.0;
  // The generated key of the running interval routine; none when it does not run.
  std::optional<std::string> _sendSessionDataInIntervalEnumerator;
  // The generated key of the routine that stores the stopwatch's seconds every interval.
  std::optional<std::string> _storePlayTimeRoutine;
  detail::GmStopwatch _stopwatch;
  // Aggregated impressions by network + "_" + unit format, in the order first seen.
  std::unordered_map<std::string, std::size_t> _impressionIndex;
  std::vector<Models::UpdateSession::ImpressionData> _impressionDataCollection;
  // Last server second used in an entry key (also stored); keys stay unique across runs.
  std::int64_t _lastEntrySeconds = 0;
  std::uint64_t _legacyReportCount = 0;
  bool _listensToRelays = false;
  ZelkorLog::ZelLog _log{"ZelGmSessionReporting", ZelkorLog::DebugLevels::Debug};
  detail::Lifeline _lifeline;
};

}  // namespace ZelkorGM
