// Player progress against the dev server: steps, aggregation, the send and its queue,
// retries and drops, the server switch, persistence and damaged stores.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "GmReportingFixture.h"
#include "engine/io/PlayerPrefs.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmPlayerProgress.h"
#include "runtime/CoroutineController.h"

namespace quendra::gmtest {
namespace {

using ZelkorCoroutine::CoroutineController;
using ZelkorGM::PlayerProgress;
using ZelkorGM::ZelGm;
using ZelkorGM::ZelGmPlayerProgress;

// The name the tests pass to Requests() to pick out the progress posts, and to Fault(),
// PumpUntilHeld() and ReleaseHeld() to disturb exactly that endpoint.
constexpr std::string_view kEndpoint = "updatePlayerProgress";
// Finished records not yet delivered. The key is removed once nothing is left to send, so
// HasKey(kStore) being false means delivered or dropped.
constexpr std::string_view kStore = ZelGmPlayerProgress::PlayerProgressKey;
// Steps started but not stopped. Unlike kStore, an emptied table stays here as two empty arrays.
constexpr std::string_view kRunningStore = ZelGmPlayerProgress::NonFinalizedPlayerProgressKey;

ZelkorGM::GameSettings Persistent() {
  ZelkorGM::GameSettings settings;
  settings.PersistentProgressEnabled = true;
  return settings;
}

// A free function without state, so the captureless lambda given to PumpUntil() can call it on
// each frame.
bool SendRunning() { return CoroutineController::IsCoroutineRunning(std::string(ZelGmPlayerProgress::SendCoroutineKey)); }

// Builds one record as the client writes it, for comparison as text, so member order and spacing
// matter. Record("L001", 1, 3, 1) gives
// {"stepName":"L001","stepCount":1,"stepDuration":3,"status":1}. The name goes in unescaped, so
// pass plain names.
std::string Record(const char* name, int count, int duration, int status) {
  return std::string(R"({"stepName":")") + name + R"(","stepCount":)" + std::to_string(count) +
         R"(,"stepDuration":)" + std::to_string(duration) + R"(,"status":)" + std::to_string(status) + "}";
}

// A comparable copy of the four values a test checks. The defaulted operator== compares them all,
// and gtest finds PrintTo by argument lookup, so a mismatch prints as "L007 x3 15s status 0".
struct SentRecord {
  std::string stepName;
  int stepCount;
  int stepDuration;
  int status;
  bool operator==(const SentRecord&) const = default;
  friend void PrintTo(const SentRecord& r, std::ostream* out) {
    *out << r.stepName << " x" << r.stepCount << " " << r.stepDuration << "s status " << r.status;
  }
};

// Keeps the server's order and its duplicates, so comparing the whole vector catches a record that
// was lost, delivered twice or out of order.
std::vector<SentRecord> ServerRecords(gmdev::DevServer& server) {
  std::vector<SentRecord> records;
  for (const gmdev::ProgressRecord& r : server.ProgressRecords()) {
    records.push_back({r.stepName, r.stepCount, r.stepDuration, r.status});
  }
  return records;
}

using GmProgressTest = GmReportingTest;

// ---- steps and the request ----

TEST_F(GmProgressTest, FirstRunReportsGameStartWhenTheFirstLevelStarts) {
  StartOnline();
  // No level is seeded here, so the step being measured is "GameStart", and these 5 s become its
  // stepDuration.
  Seconds(5.0F);
  // One call does two things: it stops "GameStart" with status 1, which triggers the send, and
  // then starts L001, which must still be running after the send.
  Progress().StartProgress();
  ASSERT_TRUE(PumpUntilQuiet());

  const auto requests = Requests(kEndpoint);
  ASSERT_EQ(requests.size(), 1U);
  // Refers into the local vector above, which therefore has to outlive the checks below.
  const gmdev::ReceivedRequest& sent = requests.front();
  EXPECT_EQ(sent.FieldNames(),
            (std::vector<std::string>{"clientApiVersion", "secretKey", "gameId", "playerId", "progress"}));
  EXPECT_EQ(sent.Field("playerId"), std::to_string(ZelGm::PlayerId()));
  EXPECT_EQ(sent.Field("progress"), "[" + Record("GameStart", 1, 5, 1) + "]");
  EXPECT_EQ(sent.contentType, "application/x-www-form-urlencoded");
  EXPECT_FALSE(sent.chunked);
  EXPECT_FALSE(sent.expectContinue);
  EXPECT_TRUE(sent.authenticated);

  EXPECT_TRUE(Progress().IsGameStartTracked());
  EXPECT_TRUE(Progress().NonFinalizedProgress().ContainsKey("L001"));
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(kStore));
  EXPECT_TRUE(Logged("[ZelGm] : Progress Started: GameStart"));
  EXPECT_TRUE(Logged("[ZelGm] : Progress Stopped.Name:GameStart Status:1"));
  EXPECT_TRUE(Logged("[ZelGm] : Progress Started: L001"));
  EXPECT_TRUE(Logged("Sending UpdatePlayerProgress request"));

  // The next run finds "GameStart" done and does not measure it again.
  Restart();
  // Offline is enough here: that "GameStart" is done must come from the key-value store, which
  // Restart() keeps, and not from the server.
  StartOffline();
  EXPECT_FALSE(Progress().NonFinalizedProgress().ContainsKey("GameStart"));
}

TEST_F(GmProgressTest, LevelLostThreeTimesBeforeTheSendIsOneRecord) {
  // The server runs although the client starts offline, so the check for no requests looks at a
  // live server, and GoOnline() has something to reach.
  StartServer();
  SeedProgress(7);
  StartOffline();
  // Status 0 leaves the level at 7, so all three attempts share the key "L0070" (step name, then
  // status) and merge: stepCount 3, stepDuration 4 + 5 + 6 = 15.
  for (const float seconds : {4.0F, 5.0F, 6.0F}) {
    Progress().StartProgress();
    Seconds(seconds);
    Progress().StopProgress(0);
  }
  // The send routine needs a frame for its first step, in which it finds the client not
  // initialized.
  Frames(1);
  EXPECT_EQ(Progress().CurrentProgressLevel(), 7);
  EXPECT_TRUE(Logged("[ZelGm] : ZelGm is NOT Initialized yet!"));
  // The stored form: the dictionary's two arrays, the record's four members in order.
  EXPECT_EQ(Stored(kStore), R"({"m_keys":["L0070"],"m_values":[)" + Record("L007", 3, 15, 0) + "]}");
  EXPECT_TRUE(Requests(kEndpoint).empty());

  GoOnline();
  ASSERT_TRUE(PumpUntilQuiet());
  EXPECT_EQ(ServerRecords(Server()), (std::vector<SentRecord>{{"L007", 3, 15, 0}}));
  EXPECT_EQ(Requests(kEndpoint).size(), 1U);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(kStore));
  // Three sends found the client offline, yet one handshake wait was enough.
  EXPECT_EQ(CountLogged("Coroutine ALREADY exists! Key: gmSendProgress"), 0U);
}

struct StopCase {
  friend void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }
  const char* name;
  // Passed to StopProgress() as it is, including values outside 0 to 2.
  int status;
  std::optional<const char*> key;  // none: nothing is recorded
  // The level starts at 7, so 8 means the stop advanced it and 7 means it did not.
  int levelAfter;
};

// The fixture is already a gtest Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class GmProgressStopTest : public GmReportingTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(GmProgressStopTest, StatusDecidesTheRecordAndTheLevel) {
  const StopCase& c = GetParam();
  SeedProgress(7);
  StartOffline();
  Progress().StartProgress();
  Seconds(2.0F);
  Progress().StopProgress(c.status);

  const std::vector<PlayerProgress> finished = Progress().GetPlayerProgressList();
  // An accepted status moves the step from the running table to the finished one. A refused status
  // must change neither, so the level goes on being tracked and can still be stopped properly.
  if (c.key) {
    ASSERT_EQ(finished.size(), 1U);
    EXPECT_EQ(finished.front().Key(), *c.key);
    EXPECT_EQ(finished.front().stepCount, 1);
    EXPECT_EQ(finished.front().stepDuration, 2);
    EXPECT_FALSE(Progress().NonFinalizedProgress().ContainsKey("L007"));
  } else {
    EXPECT_TRUE(finished.empty());
    EXPECT_TRUE(Progress().NonFinalizedProgress().ContainsKey("L007"));
    EXPECT_TRUE(Logged(
        "Stop progress could not be initiated. Please send one of the following options as status parameter:\n"
        "- 0: Player failed the level.\n- 1: Player succeeded the level.\n"
        "- 2: Player failed the level, but still increase the player's level in GM."));
  }
  EXPECT_EQ(Progress().CurrentProgressLevel(), c.levelAfter);
}

// Status 2 separates the record from the level: it is stored under the failure key "L0070", yet
// the level still rises to 8.
INSTANTIATE_TEST_SUITE_P(Statuses, GmProgressStopTest,
                         ::testing::Values(StopCase{"Failed", 0, "L0070", 7}, StopCase{"Succeeded", 1, "L0071", 8},
                                           StopCase{"FailedButAdvances", 2, "L0070", 8},
                                           StopCase{"Three", 3, std::nullopt, 7},
                                           StopCase{"Negative", -1, std::nullopt, 7}),
                         [](const ::testing::TestParamInfo<StopCase>& p) { return std::string(p.param.name); });

TEST_F(GmProgressTest, InvalidCallsAreLoggedAndIgnored) {
  SeedProgress(4);
  StartOffline();
  // Levels start at 1, so each of these three calls is refused with the same line, which is why
  // the count below is exactly 3.
  Progress().StartProgress(0);
  Progress().StopProgress(0, 1);
  Progress().PauseProgress(-3);
  EXPECT_EQ(CountLogged("[ZelGm] : Level can NOT be lower than 1!"), 3U);

  // Level 5 is valid but was never started. Two lines are expected, one from the lookup and one
  // from the caller that got nothing back.
  Progress().PauseProgress(5);
  EXPECT_TRUE(Logged("[ZelGm] [GetNonFinalizedProgress]: Player progress with key L005 does NOT exist!"));
  EXPECT_TRUE(Logged("[ZelGm] [PauseProgress]: Player progress with key L005 does NOT exist!"));
  Progress().ResumeProgress("Bonus");
  EXPECT_TRUE(Logged("[ZelGm] [ResumeProgress]: Player progress with key Bonus does NOT exist!"));
  // L004 is the current level, but being current does not start it. A stop without a start must
  // neither make a record nor raise the level.
  Progress().StopProgress("L004", 1);
  EXPECT_TRUE(Logged("[ZelGm] [StopProgress]: Player progress with key L004 does NOT exist!"));
  EXPECT_TRUE(Progress().GetPlayerProgressList().empty());
  EXPECT_EQ(Progress().CurrentProgressLevel(), 4);

  // Level names keep at least three digits.
  EXPECT_EQ(ZelGmPlayerProgress::LevelStepName(1), "L001");
  EXPECT_EQ(ZelGmPlayerProgress::LevelStepName(12), "L012");
  EXPECT_EQ(ZelGmPlayerProgress::LevelStepName(1234), "L1234");
}

TEST_F(GmProgressTest, SameLevelStartedTwiceWithoutPersistenceKeepsTheFirstAttempt) {
  SeedProgress(4);
  StartOffline();
  Progress().StartProgress();
  Seconds(3.0F);
  // The second start must leave the running clock alone. The attempt then lasts 3 + 2 = 5 s; a
  // clock restarted here would give 2.
  Progress().StartProgress();
  EXPECT_TRUE(Logged("[ZelGm] : Same progress with key: L004is ALREADY being tracked!"));
  Seconds(2.0F);
  Progress().StopProgress(1);
  const std::vector<PlayerProgress> finished = Progress().GetPlayerProgressList();
  ASSERT_EQ(finished.size(), 1U);
  EXPECT_EQ(finished.front().stepDuration, 5);
}

TEST_F(GmProgressTest, PausedStepsDoNotCount) {
  SeedProgress(2);
  StartOffline();
  Progress().StartProgress();
  Seconds(3.0F);
  // Losing focus stops the clock without any call to the tracker, and regaining it lets the clock
  // go on.
  World().SetFocused(false);
  Seconds(20.0F);
  World().SetFocused(true);
  Seconds(2.0F);
  Progress().PauseProgress();
  Seconds(7.0F);
  Progress().ResumeProgress();
  Seconds(1.0F);
  Progress().StopProgress(1);
  ASSERT_EQ(Progress().GetPlayerProgressList().size(), 1U);
  // 3 + 2 + 1 = 6 s. The 20 s without focus and the 7 s of explicit pause are left out; counting
  // either would give 26 or 13.
  EXPECT_EQ(Progress().GetPlayerProgressList().front().stepDuration, 6);
}

TEST_F(GmProgressTest, StepNamesThatNeedEscapingStillStoreReadableTables) {
  SeedProgress(1);
  // Persistence is on so that the running table is written as well and both stores can be checked.
  StartOffline(Persistent());
  const std::string name = "Bonus \"1\"\n\xFF";
  Progress().StartProgress(name);
  Seconds(1.0F);
  Progress().StopProgress(name, 1);
  // ReadStoredTable() returns an error text or nothing, so an empty optional means the table was
  // read.
  for (const std::string_view key : {kStore, kRunningStore}) {
    ZelGmPlayerProgress::ProgressDictionary table;
    EXPECT_FALSE(ZelGmPlayerProgress::ReadStoredTable(Stored(key), table).has_value()) << key;
  }
  ZelGmPlayerProgress::ProgressDictionary finished;
  ASSERT_FALSE(ZelGmPlayerProgress::ReadStoredTable(Stored(kStore), finished).has_value());
  ASSERT_EQ(finished.Count(), 1U);
  // A byte that is not UTF-8 is stored as U+FFFD; quotes and line breaks are escaped.
  EXPECT_EQ(finished.Values().front().stepName, "Bonus \"1\"\n\xEF\xBF\xBD");
  // The expected text is split because escapes do not work inside a raw string: \" and \n there
  // are the JSON escapes themselves, while the three bytes of U+FFFD need an ordinary literal.
  EXPECT_EQ(ZelGmPlayerProgress::ProgressField({finished.Values()}),
            R"([{"stepName":"Bonus \"1\"\n)" "\xEF\xBF\xBD" R"(","stepCount":1,"stepDuration":1,"status":1}])");
}

// ---- the send and its queue ----

TEST_F(GmProgressTest, StepFinishedDuringASendIsQueuedStoredAndSentRightAfter) {
  SeedProgress(1);
  StartOnline();
  // With the answer held back, the first send stays open for as long as the test needs, so the
  // next step is certain to finish during it.
  Fault(kEndpoint, gmdev::FaultKind::Hold);
  Progress().StartProgress();
  Seconds(3.0F);
  Progress().StopProgress(1);
  Frames(1);  // the send routine takes its first step and posts (the server holds the answer)
  ASSERT_TRUE(SendRunning());

  Progress().StartProgress();
  // Six frames are 0.1 s, which is stored as a stepDuration of 0. Such a short step must still be
  // recorded and sent.
  Frames(6);
  Progress().StopProgress(0);
  ASSERT_EQ(Progress().WaitingProgress().size(), 1U);
  EXPECT_EQ(Progress().WaitingProgress().front().Key(), "L0020");
  // Waiting records are stored with the unsent ones, so a kill now loses neither.
  EXPECT_EQ(Stored(kStore), R"({"m_keys":["L0011","L0020"],"m_values":[)" + Record("L001", 1, 3, 1) + "," +
                                Record("L002", 1, 0, 0) + "]}");

  // The request must have reached the server before its answer is released.
  ASSERT_TRUE(PumpUntilHeld(kEndpoint));
  Server().ReleaseHeld(kEndpoint);
  // Waits for the end of this send rather than for quiet, because the checks below look at the
  // moment between the two sends: L0011 is delivered and gone, L0020 has moved out of the queue
  // but is not posted yet.
  ASSERT_TRUE(PumpUntil([] { return !SendRunning(); }));
  EXPECT_TRUE(Logged("[ZelGm] : Adding Waiting Progress: L0020 to Finalized Dictionary"));
  EXPECT_TRUE(Progress().WaitingProgress().empty());
  EXPECT_EQ(Stored(kStore), R"({"m_keys":["L0020"],"m_values":[)" + Record("L002", 1, 0, 0) + "]}");
  EXPECT_EQ(Requests(kEndpoint).size(), 1U);

  Frames(2);  // the next send follows one fixed step later
  ASSERT_TRUE(PumpUntilQuiet());
  const auto requests = Requests(kEndpoint);
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[1].Field("progress"), "[" + Record("L002", 1, 0, 0) + "]");
  EXPECT_EQ(ServerRecords(Server()), (std::vector<SentRecord>{{"L001", 1, 3, 1}, {"L002", 1, 0, 0}}));
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(kStore));
}

TEST_F(GmProgressTest, ServerDownThenBackDeliversEveryRecordOnce) {
  SeedProgress(1);
  StartOnline();
  // The client keeps the address it was started with, so the server has to come back on the same
  // port.
  const int port = Server().Port();
  Server().Stop();

  Progress().StartProgress();
  Seconds(2.0F);
  Progress().StopProgress(1);
  // With nothing listening there is no HTTP status, hence the responseCode 0 in the line below.
  ASSERT_TRUE(PumpUntilQuiet());
  EXPECT_TRUE(Logged("[ZelGm] : UpdatePlayerProgress REJECTED! responseCode: 0 errorCode: "));
  Progress().StartProgress();
  Seconds(3.0F);
  Progress().StopProgress(0);
  ASSERT_TRUE(PumpUntilQuiet());
  EXPECT_EQ(Stored(kStore), R"({"m_keys":["L0011","L0020"],"m_values":[)" + Record("L001", 1, 2, 1) + "," +
                                Record("L002", 1, 3, 0) + "]}");

  StartServer(Game(), port);
  // The wait counts from the second rejection. Counted from the first, 3 s of play earlier, it
  // would end 7 s into this stretch and the next check would fail.
  Seconds(9.0F);
  EXPECT_TRUE(Requests(kEndpoint).empty());  // the retry waits its 10 s
  // Brings the total to 10.1 s, just past the retry. Both records then travel in a single request.
  Seconds(1.1F);
  ASSERT_TRUE(PumpUntilQuiet());
  EXPECT_EQ(ServerRecords(Server()), (std::vector<SentRecord>{{"L001", 1, 2, 1}, {"L002", 1, 3, 0}}));
  EXPECT_EQ(Requests(kEndpoint).size(), 1U);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(kStore));

  // Longer than one retry interval, so a retry left over from either failed send would show up as
  // a second request.
  Seconds(11.0F);
  ASSERT_TRUE(PumpUntilQuiet());
  EXPECT_EQ(Requests(kEndpoint).size(), 1U);
}

struct AnswerCase {
  friend void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }
  const char* name;
  gmdev::FaultKind kind;
  int returnCode;
  // The status asked of the fault, which need not be the one sent: Http500 has 200 here and is
  // still logged as 500. That is why loggedStatus is a member of its own.
  int httpStatus;
  // True when the records must survive the answer and be sent again after 10 s; false when they
  // are dropped.
  bool retried;
  // The status in the "REJECTED!" line; 0 for a transfer that failed part-way.
  int loggedStatus;
};

class GmProgressAnswerTest : public GmReportingTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(GmProgressAnswerTest, MinusOneUnreadableServerErrorAndFailedTransferAreRetriedOthersDrop) {
  const AnswerCase& c = GetParam();
  SeedProgress(1);
  StartOnline();
  // The fault has to be used up by the first answer, since the retry is expected to deliver the
  // record.
  Fault(kEndpoint, c.kind, c.returnCode, 1, 0, c.httpStatus);
  Progress().StartProgress();
  Seconds(2.0F);
  Progress().StopProgress(1);
  ASSERT_TRUE(PumpUntilQuiet());
  ASSERT_EQ(Requests(kEndpoint).size(), 1U);
  const int status = c.loggedStatus;
  // Compares two booleans, so the line must also be absent when it is not expected. Of the cases
  // below that is ReturnCodeFive, whose records are dropped without it.
  EXPECT_EQ(Logged("UpdatePlayerProgress REJECTED! responseCode: " + std::to_string(status)), c.retried || status != 200);

  if (c.retried) {
    EXPECT_EQ(Stored(kStore), R"({"m_keys":["L0011"],"m_values":[)" + Record("L001", 1, 2, 1) + "]}");
    // 9.9 s and then 0.2 s bracket the 10 s wait: no second request before it, one right after.
    Seconds(9.9F);
    EXPECT_EQ(Requests(kEndpoint).size(), 1U);
    Seconds(0.2F);
    ASSERT_TRUE(PumpUntilQuiet());
    EXPECT_EQ(Requests(kEndpoint).size(), 2U);
    // Exactly one record, so the request that met the fault left none on the server and the retry
    // did not double it.
    EXPECT_EQ(ServerRecords(Server()), (std::vector<SentRecord>{{"L001", 1, 2, 1}}));
  } else {
    EXPECT_TRUE(Progress().GetPlayerProgressList().empty());
    // Goes past the 10 s at which a retry would have come.
    Seconds(10.5F);
    ASSERT_TRUE(PumpUntilQuiet());
    EXPECT_EQ(Requests(kEndpoint).size(), 1U);
    EXPECT_TRUE(Server().ProgressRecords().empty());
  }
  // Holds on both paths: the record was delivered by the retry, or dropped at the first answer.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(kStore));
}

// ReturnCodeFive is the one case that drops: a readable number other than -1 in a complete answer
// with status 200. The same 5 with status 503 is retried.
INSTANTIATE_TEST_SUITE_P(
    Answers, GmProgressAnswerTest,
    ::testing::Values(AnswerCase{"ReturnCodeMinusOne", gmdev::FaultKind::ReturnCode, -1, 200, true, 200},
                      AnswerCase{"MinusOneWithHttp502", gmdev::FaultKind::ReturnCode, -1, 502, true, 502},
                      AnswerCase{"Http500", gmdev::FaultKind::Http500, -1, 200, true, 500},
                      AnswerCase{"MalformedBody", gmdev::FaultKind::MalformedBody, -1, 200, true, 200},
                      // Server errors keep the records whatever their body says.
                      AnswerCase{"ZeroWithHttp500", gmdev::FaultKind::ReturnCode, 0, 500, true, 500},
                      AnswerCase{"FiveWithHttp503", gmdev::FaultKind::ReturnCode, 5, 503, true, 503},
                      // A code that is not a number is unreadable, even a text "0".
                      AnswerCase{"NullCode", gmdev::FaultKind::NullCode, -1, 200, true, 200},
                      AnswerCase{"TextCodeZero", gmdev::FaultKind::TextCode, 0, 200, true, 200},
                      // A 200 status line and then a broken body: no answer at all.
                      AnswerCase{"CutBody", gmdev::FaultKind::CutBody, -1, 200, true, 0},
                      AnswerCase{"StalledBody", gmdev::FaultKind::StalledBody, -1, 200, true, 0},
                      AnswerCase{"ReturnCodeFive", gmdev::FaultKind::ReturnCode, 5, 200, false, 200}),
    [](const ::testing::TestParamInfo<AnswerCase>& p) { return std::string(p.param.name); });

TEST_F(GmProgressTest, ProgressSwitchedOffOnTheServerDiscardsEverything) {
  gmdev::GameConfig game = Game();
  game.gameSettingsJson = R"({"trackProgress":false})";
  StartOnline(game, Persistent());
  Seconds(1.0F);
  World().SetPaused(true);  // stores the running "GameStart"
  World().SetPaused(false);
  // Makes sure there is a stored table to delete; without it the last check would pass even if
  // nothing were cleared.
  ASSERT_TRUE(engine::PlayerPrefs::HasKey(kRunningStore));
  EXPECT_FALSE(Progress().IsTrackProgressActive());

  // Finishes "GameStart" and starts L001, so both tables have content when the send finds tracking
  // switched off. It must then clear both, in memory and in the store, without posting.
  Progress().StartProgress();
  ASSERT_TRUE(PumpUntilQuiet());
  EXPECT_TRUE(Logged("[ZelGm] : Player Progress is disabled in GM. Please enable it."));
  EXPECT_TRUE(Requests(kEndpoint).empty());
  EXPECT_TRUE(Progress().GetPlayerProgressList().empty());
  EXPECT_EQ(Progress().NonFinalizedProgress().Count(), 0U);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(kStore));
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(kRunningStore));
}

// ---- persistence ----

TEST_F(GmProgressTest, PausedLevelWithPersistenceResumesFromItsStoredTimeAfterARestart) {
  SeedProgress(3);
  StartOffline(Persistent());
  Progress().StartProgress();
  // A step is stored when it starts, so a kill before any pause still knows it.
  EXPECT_EQ(Stored(kRunningStore), R"({"m_keys":["L003"],"m_values":[)" + Record("L003", 0, 0, 0) + "]}");
  Seconds(12.0F);
  // A pause writes the time so far. stepCount stays 0 because an attempt is counted when it is
  // stopped.
  World().SetPaused(true);
  EXPECT_EQ(Stored(kRunningStore), R"({"m_keys":["L003"],"m_values":[)" + Record("L003", 0, 12, 0) + "]}");

  Restart();
  StartOffline(Persistent());
  ASSERT_TRUE(Progress().NonFinalizedProgress().ContainsKey("L003"));
  const PlayerProgress& restored = Progress().NonFinalizedProgress().At("L003");
  EXPECT_EQ(restored.stepDuration, 12);
  // A restored step stands still until the level is started again, so time between loading and
  // StartProgress() is not added.
  EXPECT_FALSE(restored.IsRunning());
  // The same call that is refused for a running step resumes a restored one, so the "ALREADY being
  // tracked" line must not appear.
  Progress().StartProgress();
  EXPECT_FALSE(Logged("ALREADY being tracked"));
  Seconds(5.0F);
  Progress().StopProgress(0);
  const std::vector<PlayerProgress> finished = Progress().GetPlayerProgressList();
  ASSERT_EQ(finished.size(), 1U);
  EXPECT_EQ(finished.front().Key(), "L0030");
  // 12 s from before the restart plus 5 s after it.
  EXPECT_EQ(finished.front().stepDuration, 17);
  EXPECT_EQ(Stored(kRunningStore), R"({"m_keys":[],"m_values":[]})");
}

TEST_F(GmProgressTest, QuitBanksTheRunningStepsLikeAPause) {
  SeedProgress(5);
  StartOffline(Persistent());
  Progress().StartProgress();
  Seconds(4.0F);
  // No stop and no pause comes before the quit, so the 4 s can reach the store only through the
  // quit notification.
  World().NotifyQuit();
  EXPECT_EQ(Stored(kRunningStore), R"({"m_keys":["L005"],"m_values":[)" + Record("L005", 0, 4, 0) + "]}");
}

// ---- damaged stores ----

struct CorruptCase {
  friend void PrintTo(const CorruptCase& c, std::ostream* out) { *out << c.name; }
  const char* name;
  bool finishedStore;  // which store is damaged; the other one holds a good table
  // Written to the store exactly as it stands here.
  const char* text;
};

class GmProgressCorruptTest : public GmReportingTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(GmProgressCorruptTest, DamagedStoreIsReportedAndIgnoredTheOtherLoads) {
  const CorruptCase& c = GetParam();
  const std::string goodFinished = R"({"m_keys":["L0011"],"m_values":[)" + Record("L001", 1, 9, 1) + "]}";
  const std::string goodRunning = R"({"m_keys":["L002"],"m_values":[)" + Record("L002", 0, 7, 0) + "]}";
  // Both stores have to be filled before StartOffline(), which is when the client loads them.
  engine::PlayerPrefs::SetString(kStore, c.finishedStore ? std::string(c.text) : goodFinished);
  engine::PlayerPrefs::SetString(kRunningStore, c.finishedStore ? goodRunning : std::string(c.text));
  // Belongs to another part of the client. It must come through unchanged, which shows that a
  // damaged progress table does not lead to other keys being wiped.
  engine::PlayerPrefs::SetString("gmSentImpressionData", "{}");
  SeedProgress(2);

  StartOffline(Persistent());
  EXPECT_TRUE(Logged("is CORRUPTED and will be ignored: "));
  if (c.finishedStore) {
    EXPECT_TRUE(Progress().GetPlayerProgressList().empty());
    ASSERT_TRUE(Progress().NonFinalizedProgress().ContainsKey("L002"));
    EXPECT_EQ(Progress().NonFinalizedProgress().At("L002").stepDuration, 7);
    EXPECT_EQ(Stored(kStore), c.text);  // left as it was until a good table replaces it
  } else {
    ASSERT_EQ(Progress().GetPlayerProgressList().size(), 1U);
    EXPECT_EQ(Progress().GetPlayerProgressList().front().stepDuration, 9);
    EXPECT_EQ(Stored(kRunningStore), c.text);
  }
  EXPECT_EQ(Stored("gmSentImpressionData"), "{}");

  // The tracker goes on and its next writes are whole, readable tables.
  Progress().StartProgress();
  Seconds(1.0F);
  // Stopping changes both tables, the running one losing L002 and the finished one gaining it, so
  // the damaged text is replaced whichever store held it.
  Progress().StopProgress(1);
  for (const std::string_view key : {kStore, kRunningStore}) {
    ZelGmPlayerProgress::ProgressDictionary table;
    EXPECT_FALSE(ZelGmPlayerProgress::ReadStoredTable(Stored(key), table).has_value()) << key;
  }
}

// Valid JSON is not enough: some texts parse but break the table's shape, such as three keys for
// two values, a stepCount given as the text "3", a key that is a number, or no m_keys at all. Each
// must be refused as a whole, with no partly loaded table.
INSTANTIATE_TEST_SUITE_P(
    Texts, GmProgressCorruptTest,
    ::testing::Values(
        CorruptCase{"FinishedNotJson", true, "{\"m_keys\":[\"L0011\""},
        CorruptCase{"FinishedArraysDiffer", true,
                    R"({"m_keys":["a","b","c"],"m_values":[{"stepName":"a"},{"stepName":"b"}]})"},
        CorruptCase{"FinishedWrongMemberType", true,
                    R"({"m_keys":["L0010"],"m_values":[{"stepName":"L001","stepCount":"3"}]})"},
        CorruptCase{"FinishedNotAnObject", true, "[1,2,3]"},
        CorruptCase{"RunningNotJson", false, "garbage"},
        CorruptCase{"RunningArraysDiffer", false, R"({"m_keys":["L002"],"m_values":[]})"},
        CorruptCase{"RunningKeyNotText", false, R"({"m_keys":[2],"m_values":[{"stepName":"L002"}]})"},
        CorruptCase{"RunningMissingArray", false, R"({"m_values":[]})"}),
    [](const ::testing::TestParamInfo<CorruptCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace quendra::gmtest
