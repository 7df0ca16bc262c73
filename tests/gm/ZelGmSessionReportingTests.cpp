// Session reporting against the dev server: the impression-based scheme (interval, pause,
// delivery, confirmation, retries, restarts) and the legacy scheme, plus the ad data.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "GmReportingFixture.h"
#include "engine/io/PlayerPrefs.h"
#include "gm/GmClock.h"
#include "gm/Models/AdFormat.h"
#include "gm/Models/UpdateSession/ImpressionData.h"
#include "gm/Models/UpdateSession/SentSessionDataContainer.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmControllerBase.h"
#include "gm/ZelGmReporting.h"
#include "gm/ZelGmSessionReporting.h"

namespace quendra::gmtest {
namespace {

using ZelkorGM::ZelGm;
using ZelkorGM::ZelGmSessionReporting;
using ZelkorGM::Models::UpdateSession::SentSessionDataContainer;
using ZelkorUtils::Models::AdFormat;

// A delivery goes out under the first name; the confirmation under the second then lists the keys
// of the delivered entries.
constexpr std::string_view kData = "updateSessionData";
constexpr std::string_view kSuccess = "updateSessionDataSuccess";
constexpr std::int64_t kNewYear2024Ms = 1'704'067'200'000;  // 2024-01-01 00:00:00 UTC

// Builds one entry exactly as the client writes it: key "7_1704067200" and duration 30 give
// {"k":"7_1704067200","d":30,"i":"{}"}. The impressions are inserted without escaping, so text
// containing quotes would not match what is sent.
std::string Entry(const std::string& key, int duration, const std::string& impressions = "{}") {
  return R"({"k":")" + key + R"(","d":)" + std::to_string(duration) + R"(,"i":")" + impressions + R"("})";
}

// For player 7 and 1704067200 this gives "7_1704067200". The player id is read at the time of the
// call, so use it after the client has started.
std::string Key(std::int64_t unixSeconds) { return std::to_string(ZelGm::PlayerId()) + "_" + std::to_string(unixSeconds); }

// Keeps key and duration in the order the server lists the entries; the impressions are left out
// and have to be checked separately.
std::vector<std::pair<std::string, int>> ServerEntries(gmdev::DevServer& server) {
  std::vector<std::pair<std::string, int>> entries;
  for (const gmdev::SessionDataRecord& r : server.SessionData()) entries.emplace_back(r.key, r.duration);
  return entries;
}

class GmSessionTest : public GmReportingTest {
 protected:
  /// Pins the device clock and the server clock to 2024-01-01 00:00:00 UTC, so entry keys are known.
  void PinClocks() {
    // The source returns the same instant however long a test runs. Durations still grow with
    // Seconds(), so only the time part of the keys is frozen.
    ZelkorGM::GmClock::SetSource([] { return ZelkorUtils::DateTime{std::chrono::milliseconds{kNewYear2024Ms}}; });
  }
  /// Starts the client online with both clocks pinned (startServer false: the running server).
  void StartPinned(bool startServer = true) {
    // Both clocks have to be set before the controller is created, and the server must be running
    // before its time can be set. Otherwise the start-up could work with the real time and the
    // expected keys would not match.
    PinClocks();
    if (startServer) StartServer();
    Server().SetServerTime(kNewYear2024Ms);
    CreateControllerWith({});
    ASSERT_TRUE(PumpUntil([] { return ZelGm::IsInitialized(); }));
    // The handshake and the controller have separate flags; tests begin once both are up.
    ASSERT_TRUE(FramesUntil([] { return ZelkorGM::ZelGmControllerBase::IsInitialized(); }));
  }
  // Returns after the report and its confirmation have finished. Tests that need a request still
  // open call World().SetPaused(true) directly, because a held answer would keep this from
  // becoming quiet.
  void Background() {
    World().SetPaused(true);
    ASSERT_TRUE(PumpUntilQuiet());
  }
  void Foreground() { World().SetPaused(false); }
};

// ---- impression-based scheme ----

TEST_F(GmSessionTest, ForegroundTimeGoesOutEveryThirtySecondsAndAtEachPauseThenIsConfirmed) {
  StartPinned();
  EXPECT_TRUE(Session().IsIntervalRoutineRunning());
  EXPECT_TRUE(Session().IsStopwatchRunning());

  // Reaches the interval exactly, and the report below carries the full 30 seconds.
  Seconds(30.0F);
  ASSERT_TRUE(PumpUntilQuiet());
  EXPECT_TRUE(Logged("[ZelGmSessionReporting] : Interval arrived. Send Session Data!"));
  EXPECT_TRUE(Logged("[DEBUG] [ZelGmSessionReporting] : NewSessionData: Duration: 30, ImpressionData: {} "));
  // The entry key is the player id and the server time in Unix seconds.
  const std::string first = Key(1'704'067'200);
  auto data = Requests(kData);
  ASSERT_EQ(data.size(), 1U);
  EXPECT_EQ(data[0].FieldNames(),
            (std::vector<std::string>{"clientApiVersion", "secretKey", "gameId", "playerId", "sessionData"}));
  EXPECT_EQ(data[0].Field("sessionData"), R"({"impressionDataList":[)" + Entry(first, 30) + "]}");
  auto confirmations = Requests(kSuccess);
  ASSERT_EQ(confirmations.size(), 1U);
  EXPECT_EQ(confirmations[0].FieldNames(), (std::vector<std::string>{"clientApiVersion", "secretKey", "gameId", "keys"}));
  EXPECT_EQ(confirmations[0].Field("keys"), first);
  EXPECT_TRUE(Logged("UpdateSessionDataSuccess successful"));
  // The delivered entry and the confirmed key are both gone from the stores, and the seconds start
  // again from zero, so nothing is counted twice in the next report.
  EXPECT_EQ(Session().SentSessionData(), "{}");
  EXPECT_EQ(Session().UpdatedSessionDataKeyString(), "");
  EXPECT_EQ(Session().Duration(), 0);
  EXPECT_TRUE(Session().IsIntervalRoutineRunning());

  // 30 s after the delivered report, the next one; then a pause sends the seconds since.
  Seconds(30.0F);
  ASSERT_TRUE(PumpUntilQuiet());
  Seconds(10.0F);
  Background();
  // The clocks stand still, yet every entry gets its own key.
  const std::string second = Key(1'704'067'201);
  // With the time frozen, the seconds part moves up by one per entry: 1704067200, 1704067201,
  // 1704067202. Keys that repeated could not be told apart when they are confirmed.
  const std::string third = Key(1'704'067'202);
  EXPECT_EQ(ServerEntries(Server()),
            (std::vector<std::pair<std::string, int>>{{first, 30}, {second, 30}, {third, 10}}));
  EXPECT_EQ(Server().ConfirmedSessionKeys(), (std::vector<std::string>{first, second, third}));

  // In the background the interval finds nothing new to report and does not count the time away.
  Seconds(31.0F);
  ASSERT_TRUE(PumpUntilQuiet());
  EXPECT_EQ(Requests(kData).size(), 3U);
  EXPECT_FALSE(Session().IsStopwatchRunning());
  Foreground();
  EXPECT_TRUE(Session().IsStopwatchRunning());
  Seconds(4.0F);
  World().SetFocused(false);  // losing focus ends the stretch like a pause
  ASSERT_TRUE(PumpUntilQuiet());
  // The last stretch counts 4 seconds, not 35: the 31 spent in the background are left out.
  EXPECT_EQ(ServerEntries(Server()).back().second, 4);
}

TEST_F(GmSessionTest, PauseWhileAReportIsInFlightCarriesTheSecondsToTheNextReport) {
  StartPinned();
  Fault(kData, gmdev::FaultKind::Hold);
  Seconds(5.0F);
  World().SetPaused(true);
  Frames(1);  // the report is on its way (and held by the server)
  // Guards the setup: if the first report had already finished, the second pause would start a
  // report of its own and the case would not be tested.
  ASSERT_TRUE(Session().IsSessionDataUpdateInProgress());
  Foreground();
  Seconds(2.0F);
  World().SetPaused(true);
  EXPECT_TRUE(Logged("[ZelGmSessionReporting] : Task Is Already Running!"));
  // The first 5 seconds have moved into the entry in flight, so this counts just the stretch since
  // then.
  EXPECT_EQ(Session().Duration(), 2);
  ASSERT_TRUE(PumpUntilHeld(kData));
  Server().ReleaseHeld(kData);
  ASSERT_TRUE(PumpUntilQuiet());
  // Finishing the first report may clear only what that report carried. Resetting the duration
  // here would lose the 2 seconds.
  EXPECT_EQ(Session().Duration(), 2);

  Foreground();
  Seconds(3.0F);
  Background();
  const auto entries = ServerEntries(Server());
  ASSERT_EQ(entries.size(), 2U);
  EXPECT_EQ(entries[0].second, 5);
  EXPECT_EQ(entries[1].second, 5);  // the 2 s carried plus the 3 s after
}

TEST_F(GmSessionTest, FailedDeliveryThenSuccessSendsBothEntriesAndConfirmsBothKeys) {
  StartPinned();
  Fault(kData, gmdev::FaultKind::Http500);
  Seconds(4.0F);
  Background();
  EXPECT_TRUE(Logged("ReportSessionForNewMarketing FAILED!\nresponseCode: 500\nerror: "));
  const std::string first = Key(1'704'067'200);
  // The entry is stored with its key and stays there until a delivery succeeds.
  EXPECT_EQ(Session().SentSessionData(), R"({"impressionDataList":[)" + Entry(first, 4) + "]}");
  // After the failure the interval routine is stopped; the ten-second retry is what remains
  // scheduled.
  EXPECT_FALSE(Session().IsIntervalRoutineRunning());

  Foreground();
  // Three seconds is well inside the retry delay, so the pause sends first and the retry is still
  // to come.
  Seconds(3.0F);
  Background();
  const std::string second = Key(1'704'067'201);
  const auto data = Requests(kData);
  ASSERT_EQ(data.size(), 2U);
  // The failed entry goes out again under its old key, ahead of the new one. The durations 4 and 3
  // stay in separate entries and are not merged into 7.
  EXPECT_EQ(data[1].Field("sessionData"), R"({"impressionDataList":[)" + Entry(first, 4) + "," + Entry(second, 3) + "]}");
  EXPECT_EQ(Server().ConfirmedSessionKeys(), (std::vector<std::string>{first, second}));
  // One confirmation covers both entries, with the keys joined by a comma.
  EXPECT_EQ(Requests(kSuccess).back().Field("keys"), first + "," + second);
  EXPECT_EQ(Session().SentSessionData(), "{}");

  // The retry of the failure finds nothing left to send.
  Seconds(10.5F);
  ASSERT_TRUE(PumpUntilQuiet());
  EXPECT_EQ(Requests(kData).size(), 2U);
}

// A 200 status line and then a body that is cut off is not a delivery: the entry stays and goes
// out again with the retry.
TEST_F(GmSessionTest, AnswerCutOffAfterItsStatusLineKeepsTheEntryForTheRetry) {
  StartPinned();
  Fault(kData, gmdev::FaultKind::CutBody);
  Seconds(4.0F);
  Background();
  // The failure is logged with code 0 although the status line said 200, so the status of an
  // incomplete answer is not taken over.
  EXPECT_TRUE(Logged("ReportSessionForNewMarketing FAILED!\nresponseCode: 0\nerror: "));
  const std::string first = Key(1'704'067'200);
  EXPECT_EQ(Session().SentSessionData(), R"({"impressionDataList":[)" + Entry(first, 4) + "]}");
  // No key may be queued for confirmation before the delivery counts as complete.
  EXPECT_TRUE(Session().UpdatedSessionDataKeyString().empty());

  Seconds(10.5F);
  ASSERT_TRUE(PumpUntilQuiet());
  // The retry brings the same key and the same 4 seconds; the 10.5 seconds waited in the
  // background are not added.
  EXPECT_EQ(ServerEntries(Server()), (std::vector<std::pair<std::string, int>>{{first, 4}}));
  EXPECT_EQ(Session().SentSessionData(), "{}");
}

// The seconds are stored at every interval, also before the handshake and while sends fail, so a
// kill loses at most one interval of play.
TEST_F(GmSessionTest, PlayTimeIsStoredEveryIntervalBeforeTheHandshakeAndWhileSendsFail) {
  StartServer();
  StartOffline();
  // 65 seconds pass two intervals, at 30 and 60, so at least 60 seconds must be stored without any
  // pause having happened.
  Seconds(65.0F);
  EXPECT_GE(Session().Duration(), 60);
  // Read before Restart(), since afterwards Session() belongs to the new run.
  const int offline = Session().Duration();

  Restart();
  PinClocks();
  Server().SetServerTime(kNewYear2024Ms);
  // A count of 0 keeps the fault in place for each request, unlike the default, which is used up
  // after one.
  Fault(kData, gmdev::FaultKind::Http500, -1, /*count=*/0);
  CreateControllerWith({});
  ASSERT_TRUE(PumpUntil([] { return ZelGm::IsInitialized(); }));
  ASSERT_TRUE(PumpUntilQuiet());
  // Passes three intervals, at 30, 60 and 90 seconds, with sends failing all along.
  Seconds(95.0F);
  ASSERT_TRUE(PumpUntilQuiet());
  // Nothing was delivered; the failed entry holds what was stored before the restart, and the
  // seconds since are stored beside it up to the last interval.
  EXPECT_TRUE(Server().SessionData().empty());
  SentSessionDataContainer pending;
  // The result tests true when the stored text cannot be read, so ASSERT_FALSE is the check for
  // success; the entries arrive in pending.
  ASSERT_FALSE(ZelkorGM::ZelGmSessionReporting::ReadPendingEntries(Session().SentSessionData(), pending));
  // Seconds move from the duration into a pending entry when a report is built, so neither place
  // alone shows the total.
  int stored = Session().Duration();
  for (const auto& entry : pending.SentImpressionDataList) stored += entry.Duration;
  // With a 30-second interval and 60 seconds from the offline run, at least 60 + 95 - 30 = 125
  // seconds must be found.
  EXPECT_GE(stored, offline + 95 - ZelkorGM::ZelGmSessionReporting::SendSessionDataInterval);
}

TEST_F(GmSessionTest, FailedConfirmationIsRetriedAfterTenSeconds) {
  StartPinned();
  Fault(kSuccess, gmdev::FaultKind::Http500);
  Seconds(5.0F);
  Background();
  EXPECT_TRUE(Logged("NotifyServer FAILED!\nresponseCode: 500"));
  const std::string key = Key(1'704'067'200);
  // The delivery succeeded, so its entry needs no resend; the key alone waits here for the
  // confirmation to get through.
  EXPECT_EQ(Session().UpdatedSessionDataKeyString(), key);
  // 9.9 s and then 0.2 s more bracket the ten-second delay: still one confirmation before it, the
  // second after it.
  Seconds(9.9F);
  EXPECT_EQ(Requests(kSuccess).size(), 1U);
  Seconds(0.2F);
  ASSERT_TRUE(PumpUntilQuiet());
  EXPECT_EQ(Server().ConfirmedSessionKeys(), std::vector<std::string>{key});
  EXPECT_EQ(Session().UpdatedSessionDataKeyString(), "");
}

TEST_F(GmSessionTest, KeysDeliveredWhileAConfirmationIsInFlightAreConfirmedLater) {
  StartPinned();
  Fault(kSuccess, gmdev::FaultKind::Hold);
  Seconds(5.0F);
  World().SetPaused(true);
  ASSERT_TRUE(PumpUntilHeld(kSuccess));  // the confirmation of the first key is held by the server
  Foreground();
  Seconds(2.0F);
  World().SetPaused(true);
  const std::string a = Key(1'704'067'200);
  const std::string b = Key(1'704'067'201);
  // The second key is delivered while the first one's confirmation is still in flight.
  ASSERT_TRUE(PumpUntil([&] { return Session().UpdatedSessionDataKeyString() == a + "," + b; }));
  Server().ReleaseHeld(kSuccess);
  ASSERT_TRUE(PumpUntilQuiet());
  // The confirmation carried the keys known when it was sent. The answer removes just those, so
  // "a,b" becomes "b"; clearing the whole string would leave b unconfirmed for good.
  EXPECT_EQ(Server().ConfirmedSessionKeys(), std::vector<std::string>{a});
  EXPECT_EQ(Session().UpdatedSessionDataKeyString(), b);

  // The leftover key is not sent on its own when the held answer arrives; the next report's
  // confirmation takes it along with c.
  Foreground();
  Seconds(2.0F);
  Background();
  const std::string c = Key(1'704'067'202);
  EXPECT_EQ(Server().ConfirmedSessionKeys(), (std::vector<std::string>{a, b, c}));
  EXPECT_EQ(Session().UpdatedSessionDataKeyString(), "");
}

TEST_F(GmSessionTest, PendingEntriesAndUnconfirmedKeysSurviveARestart) {
  StartPinned();
  // Count 0 makes the retries fail too, so the entry is certain to be still pending at the
  // restart.
  Fault(kData, gmdev::FaultKind::Http500, -1, /*count=*/0);
  Seconds(4.0F);
  Background();
  const std::string first = Key(1'704'067'200);
  ASSERT_EQ(Session().SentSessionData(), R"({"impressionDataList":[)" + Entry(first, 4) + "]}");

  Restart();  // as if the app was killed here
  // The same server keeps running through the restart, so its lasting fault has to be removed by
  // hand.
  Server().ClearFaults();
  StartPinned(/*startServer=*/false);
  ASSERT_TRUE(PumpUntilQuiet());
  // No new play time is added after the restart: the start-up report sends the stored entry with
  // its old key and duration.
  EXPECT_EQ(ServerEntries(Server()), (std::vector<std::pair<std::string, int>>{{first, 4}}));
  EXPECT_EQ(Server().ConfirmedSessionKeys(), std::vector<std::string>{first});
  EXPECT_EQ(Session().SentSessionData(), "{}");
}

TEST_F(GmSessionTest, DamagedPendingStoreIsReportedAndReplaced) {
  // Both texts break off in the middle of the JSON. They are written before the start, because
  // that is when the client reads its stores.
  engine::PlayerPrefs::SetString(ZelGmSessionReporting::SentSessionDataKey, "{\"impressionDataList\":[{\"k\":");
  engine::PlayerPrefs::SetString(ZelGmSessionReporting::RawImpressionDataKey, "[1,");
  // A valid neighbouring value, checked below to be unchanged: the repair must not touch other
  // stored data.
  engine::PlayerPrefs::SetString("gmPlayerProgress", R"({"m_keys":[],"m_values":[]})");
  StartPinned();
  ASSERT_TRUE(PumpUntilQuiet());
  EXPECT_TRUE(Logged("Stored session data is CORRUPTED and will be replaced: "));
  EXPECT_TRUE(Logged("Stored impression data is CORRUPTED and will be ignored: "));
  EXPECT_EQ(Stored("gmPlayerProgress"), R"({"m_keys":[],"m_values":[]})");
  Seconds(3.0F);
  Background();
  // The first key is still free and the duration is the new 3 seconds, so nothing from the damaged
  // store found its way into a report.
  EXPECT_EQ(ServerEntries(Server()), (std::vector<std::pair<std::string, int>>{{Key(1'704'067'200), 3}}));
  // The damaged impressions are replaced by the empty form and do not travel with the entry.
  EXPECT_EQ(Server().SessionData().front().impressionData, "{}");
  EXPECT_EQ(Session().SentSessionData(), "{}");
}

TEST_F(GmSessionTest, NothingIsReportedBeforeTheHandshakeAndTheSecondsWait) {
  StartServer();
  StartOffline();
  Seconds(6.0F);
  World().SetPaused(true);
  // The pause stores the seconds during the call, even though no report can start without the
  // handshake.
  EXPECT_EQ(Session().Duration(), 6);
  EXPECT_FALSE(Session().IsSessionDataUpdateInProgress());
  Foreground();
  GoOnline();
  ASSERT_TRUE(PumpUntilQuiet());
  // The handshake's start-up report sends the stored seconds.
  const auto entries = ServerEntries(Server());
  ASSERT_EQ(entries.size(), 1U);
  // The clocks are not pinned in this test, so the key is unknown and the duration alone is
  // compared.
  EXPECT_EQ(entries[0].second, 6);
}

// ---- legacy scheme ----

gmdev::GameConfig LegacyGame() {
  gmdev::GameConfig game = GmTest::Game();
  // This replaces the whole settings text instead of adding to it, so any setting the tests rely
  // on has to be repeated here.
  game.gameSettingsJson = R"({"trackProgress":true,"legacyMarketingEnabled":true})";
  return game;
}

TEST_F(GmSessionTest, LegacySchemeSendsOneReportPerPauseWithWatchesAndTruncatedRevenues) {
  StartOnline(LegacyGame());
  // The legacy scheme reports at pauses, so no interval routine may run beside it.
  EXPECT_FALSE(Session().IsIntervalRoutineRunning());
  // The two amounts show truncation, not rounding: 0.75 is sent as 0 and 2.5 as 2. Rounding would
  // turn the first into 1.
  Reporting().UpdateEstimatedAdRevenue(0.75, AdFormat::Banner);
  Reporting().UpdateEstimatedAdRevenue(2.5, AdFormat::RewardedVideo);
  EXPECT_TRUE(Logged("Updated estimated ad revenue for Banner by 0.75"));
  Reporting().SaveAdWatched(AdFormat::Banner);
  Reporting().SaveAdWatched(AdFormat::Banner);
  Reporting().SaveAdWatched(AdFormat::RewardedVideo);
  Seconds(6.0F);
  Background();

  const auto reports = Requests("updateSession");
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_EQ(reports[0].FieldNames(),
            (std::vector<std::string>{"clientApiVersion", "secretKey", "gameId", "playerId", "duration",
                                      "rewardedWatched", "interstitialWatched", "bannerWatched", "estBannerRevenue",
                                      "estInterstitialRevenue", "estRewardedRevenue"}));
  EXPECT_EQ(reports[0].Field("duration"), "6");
  EXPECT_EQ(reports[0].Field("rewardedWatched"), "1");
  EXPECT_EQ(reports[0].Field("interstitialWatched"), "0");
  EXPECT_EQ(reports[0].Field("bannerWatched"), "2");
  EXPECT_EQ(reports[0].Field("estBannerRevenue"), "0");
  EXPECT_EQ(reports[0].Field("estRewardedRevenue"), "2");
  // Delivery empties the duration, the counters and the impressions together, so the next report
  // starts from zero.
  EXPECT_EQ(Session().Duration(), 0);
  EXPECT_EQ(Session().BannerCount(), 0);
  EXPECT_EQ(Session().RawImpressionData(), "{}");
  // The two schemes exclude each other; sending through both would report the same seconds twice.
  EXPECT_TRUE(Requests(kData).empty());

  // A stretch of no whole second is refused.
  Foreground();
  // Pausing straight after resuming leaves a duration of 0, which is turned down before any
  // request is made.
  World().SetPaused(true);
  EXPECT_TRUE(Logged("[ZelGmSessionReporting] : Duration can NOT be lower than 1!"));
  ASSERT_TRUE(PumpUntilQuiet());
  EXPECT_EQ(Requests("updateSession").size(), 1U);
}

TEST_F(GmSessionTest, LegacyReportThatFailsGoesOutWithTheNextOne) {
  StartOnline(LegacyGame());
  Fault("updateSession", gmdev::FaultKind::Http500);
  Reporting().SaveAdWatched(AdFormat::Interstitial);
  Seconds(3.0F);
  Background();
  EXPECT_TRUE(Logged("UpdateSession FAILED!\nresponseCode: 500"));
  // A failed report leaves the totals untouched, so they can grow on into the next one.
  EXPECT_EQ(Session().Duration(), 3);
  EXPECT_EQ(Session().InterstitialCount(), 1);

  Foreground();
  Seconds(2.0F);
  Background();
  const auto reports = Requests("updateSession");
  ASSERT_EQ(reports.size(), 2U);
  // The legacy scheme has one running total: 3 failed seconds plus 2 new ones go out as 5, where
  // the impression-based scheme would send two entries. The interstitial counted before the
  // failure is included.
  EXPECT_EQ(reports[1].Field("duration"), "5");
  EXPECT_EQ(reports[1].Field("interstitialWatched"), "1");
  EXPECT_EQ(Session().Duration(), 0);
}

// ---- ad data ----

TEST_F(GmSessionTest, AdWatchesAggregateByNetworkAndFormatAndSurviveARestart) {
  StartOffline();
  // An unsupported format is refused before anything is written, so the store stays in its empty
  // form.
  Reporting().SaveAdWatched(AdFormat::Native);
  EXPECT_TRUE(Logged("[ZelGmSessionReporting] : Enter a valid AdFormat! Current AdFormat: Native"));
  EXPECT_EQ(Session().RawImpressionData(), "{}");
  Reporting().SaveAdWatched(AdFormat::Banner);
  EXPECT_TRUE(Logged("Ad Watch is count"));
  // A watch given just by format is stored without naming that format; "NaN" stands in for the
  // network. Such watches therefore share one entry, and a rewarded video saved this way looks the
  // same in the last test.
  EXPECT_EQ(Session().RawImpressionData(), R"({"impressionDataList":[{"g":"","n":"NaN","f":"","c":1,"r":0}]})");
  ZelkorGM::Models::UpdateSession::ImpressionData rewarded{"grp", "applovin", "REWARDED", 1, 0.25};
  Reporting().SaveAdWatched(rewarded);
  // Saving the same impression again adds to its entry instead of appending another: the count
  // goes 1 + 1 = 2 and the revenue 0.25 + 0.25 = 0.5.
  Reporting().SaveAdWatched(rewarded);
  EXPECT_EQ(Session().RawImpressionData(),
            R"({"impressionDataList":[{"g":"","n":"NaN","f":"","c":1,"r":0},)"
            R"({"g":"grp","n":"applovin","f":"REWARDED","c":2,"r":0.5}]})");
  // Revenue by format belongs to the legacy scheme; here the call is refused with a log line.
  Reporting().UpdateEstimatedAdRevenue(1.0, AdFormat::Banner);
  EXPECT_TRUE(Logged("Can not update estimated ad revenues because legacy marketing is not enabled!"));

  Restart();
  StartOffline();
  Reporting().SaveAdWatched(AdFormat::Banner);
  // The stored list is loaded again and the new banner watch joins its old entry, which goes from
  // 1 to 2. The other entry and the order stay as they were.
  EXPECT_EQ(Session().RawImpressionData(),
            R"({"impressionDataList":[{"g":"","n":"NaN","f":"","c":2,"r":0},)"
            R"({"g":"grp","n":"applovin","f":"REWARDED","c":2,"r":0.5}]})");
}

TEST_F(GmSessionTest, ImpressionsTravelInTheEntryAsRawText) {
  StartPinned();
  Reporting().SaveAdWatched(AdFormat::RewardedVideo);
  Seconds(2.0F);
  Background();
  const auto data = Server().SessionData();
  ASSERT_EQ(data.size(), 1U);
  // The impressions are a JSON text inside the entry's JSON, and the server gets back the same
  // text the client had stored.
  EXPECT_EQ(data[0].impressionData, R"({"impressionDataList":[{"g":"","n":"NaN","f":"","c":1,"r":0}]})");
  // Once the impressions have gone out with an entry they leave the raw store, so the next entry
  // cannot count them again.
  EXPECT_EQ(Session().RawImpressionData(), "{}");
}

}  // namespace
}  // namespace quendra::gmtest
