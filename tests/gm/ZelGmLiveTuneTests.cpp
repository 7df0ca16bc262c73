// The live quality tuner: where its setting comes from, the quick tune and the snapshot
// evaluation, with frame times chosen by the test (each frame's length sets the reading).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "GmReportingFixture.h"
#include "engine/io/PlayerPrefs.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmFpsSampler.h"
#include "gm/ZelGmLiveTune.h"

namespace quendra::gmtest {
namespace {

using ZelkorGM::ZelGmFpsSampler;
using ZelkorGM::ZelGmLiveTune;
using Source = ZelGmLiveTune::LiveTuneSource;

// Frame rates whose frame time in float reads back as exactly that rate.
float FrameTime(int fps) { return 1.0F / static_cast<float>(fps); }

// Drives the tuner by choosing frame lengths. A test starts it, runs frames of a fixed length
// until sampling ends, and then calls ApplyResult to have the snapshot evaluated. Applied settings
// and completions are collected on the way for the checks.
class GmLiveTuneTest : public GmReportingTest {
 protected:
  /// Records every applied setting and every completion.
  void Listen() {
    LiveTune().QualitySettingsApplied.Subscribe([this](int q) { _applied.push_back(q); });
    LiveTune().TuningCompleted.Subscribe(
        [this](int q, int fps, Source source) { _completed.emplace_back(q, fps, source); });
  }
  /// Runs the tuner's start at 60 frames per second: the quick tune finds nothing to do.
  void StartAtSixtyFps(const gmdev::GameConfig& game = Game()) {
    StartOnline(game);
    // Listening begins after the start, so settings applied during the start itself are not in the
    // lists.
    Listen();
    RunFor(3.0F, FrameTime(60));
    // A failed assertion leaves this helper but not the test that called it.
    ASSERT_FALSE(LiveTune().FpsSampler().IsSampling());
  }
  /// Takes a snapshot of duration seconds at fps frames per second.
  void Snapshot(int fps, int duration = 2) {
    // The tuner must have no unapplied result at this point, otherwise it refuses the snapshot.
    LiveTune().TakeSnapshot(duration);
    // The extra 1.5 seconds leave room for the sampling to finish beyond its nominal length.
    RunFor(static_cast<float>(duration) + 1.5F, FrameTime(fps));
    ASSERT_FALSE(LiveTune().FpsSampler().IsSampling());
    // The measurement changes nothing by itself; it waits for the test to call ApplyResult.
    ASSERT_TRUE(LiveTune().IsWaitingForApplyResult());
  }

  std::vector<int> _applied;
  std::vector<std::tuple<int, int, Source>> _completed;
};

// ---- where the setting comes from ----

struct QuickCase {
  friend void PrintTo(const QuickCase& c, std::ostream* out) { *out << c.name; }
  const char* name;
  int fps;
  std::optional<int> setting;  // none: the frame rate is good enough, nothing is applied
};

class GmQuickTuneTest : public GmLiveTuneTest, public ::testing::WithParamInterface<QuickCase> {};

TEST_P(GmQuickTuneTest, QuickTuneLowersTheSettingOnlyWhenTheRateIsTooLow) {
  const QuickCase& c = GetParam();
  StartOnline();
  Listen();
  RunFor(4.0F, FrameTime(c.fps));
  ASSERT_TRUE(Logged("[ZelGmLiveTune] : QuickTune is started. Taking sample"));
  // The quick tune takes 30 readings at whatever rate the frames run.
  EXPECT_EQ(LiveTune().FpsSampler().Snapshots().size(), 30U);
  // The quick tune is a first guess. It neither completes the tuning nor stores a setting, as the
  // last two checks of this test confirm.
  EXPECT_FALSE(LiveTune().IsTuningCompleted);
  ASSERT_EQ(LiveTune().PreviousSamples().size(), 1U);
  // The sample is filed under 10, the setting in force while it was measured, and not under the
  // lowered one.
  EXPECT_EQ(LiveTune().PreviousSamples().front(), std::make_pair(10, static_cast<float>(c.fps)));
  if (c.setting) {
    EXPECT_EQ(_applied, std::vector<int>{*c.setting});
    EXPECT_EQ(LiveTune().CurrentQualitySetting(), *c.setting);
    EXPECT_EQ(LiveTune().InitialFps(), c.fps);
    EXPECT_TRUE(Logged("QuickTune is finished. Average FPS: " + std::to_string(c.fps) +
                       ", QualitySetting: " + std::to_string(*c.setting)));
    EXPECT_EQ(World().GetTime().TargetFrameRate(), 60);
    EXPECT_EQ(World().GetApplication().VSyncCount(), 0);
  } else {
    EXPECT_TRUE(_applied.empty());
    // At 50 frames per second the calculation would give 8, but the rate is good enough and the
    // setting stays at its start value.
    EXPECT_EQ(LiveTune().CurrentQualitySetting(), 10);
    EXPECT_TRUE(Logged("Average FPS: " + std::to_string(c.fps) + ", No need to QuickTune!"));
  }
  EXPECT_TRUE(_completed.empty());
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(ZelGmLiveTune::QualitySettingKey));
}

// The settings follow 1 + 9 * rate / 60. 40 gives 7, 25 gives 4.75 and so 5, 20 gives 4, and 10
// gives 2.5, which goes to the even neighbour 2.
INSTANTIATE_TEST_SUITE_P(Rates, GmQuickTuneTest,
                         ::testing::Values(QuickCase{"Fifty", 50, std::nullopt}, QuickCase{"Forty", 40, 7},
                                           QuickCase{"TwentyFive", 25, 5}, QuickCase{"Twenty", 20, 4},
                                           QuickCase{"TenHalfToEven", 10, 2}),
                         [](const ::testing::TestParamInfo<QuickCase>& p) { return std::string(p.param.name); });

TEST_F(GmLiveTuneTest, StoredSettingIsAppliedAndCompletesTheTuningWithoutSampling) {
  // Stored before the start, because the tuner looks for a local setting while it starts.
  engine::PlayerPrefs::SetInt(ZelGmLiveTune::QualitySettingKey, 7);
  StartOnline();
  Listen();
  // 20 frames per second would make a quick tune lower the setting, so an unchanged 7 shows that
  // none ran.
  RunFor(3.0F, FrameTime(20));
  EXPECT_EQ(LiveTune().CurrentQualitySetting(), 7);
  EXPECT_TRUE(Logged("[ZelGmLiveTune] : Set QualitySetting: 7"));
  EXPECT_TRUE(_applied.empty());  // nothing after the start
  EXPECT_TRUE(LiveTune().IsTuningCompleted);
  EXPECT_TRUE(LiveTune().IsConfigApplied());
  EXPECT_TRUE(LiveTune().FpsSampler().Snapshots().empty());
  EXPECT_TRUE(Logged("[ZelGmLiveTune] : Local Config will be applied. QualitySetting: 7"));
  EXPECT_TRUE(Logged("[ZelGmLiveTune] : Config will be applied. QualitySetting: 7"));
  EXPECT_FALSE(Logged("QuickTune is started"));
  // A completed tuning refuses snapshots; nothing is reported again.
  LiveTune().TakeSnapshot(1);
  EXPECT_TRUE(Logged("Tuning is already completed"));
  // A setting taken from storage has been reported before, so it completes the tuning without
  // another performance report.
  EXPECT_TRUE(Requests("performance").empty());
}

struct RemoteCase {
  friend void PrintTo(const RemoteCase& c, std::ostream* out) { *out << c.name; }
  const char* name;
  // JSON source and not a plain value: "4" is a number, while the inner quotes of "\"8\"" make it
  // a text. None leaves the field out of the answer.
  std::optional<const char*> qualitySettingJson;
  std::optional<int> applied;  // none: the quick tune runs instead
  const char* logged;
};

class GmRemoteSettingTest : public GmLiveTuneTest, public ::testing::WithParamInterface<RemoteCase> {};

TEST_P(GmRemoteSettingTest, ServerSettingIsAppliedOrTheQuickTuneRuns) {
  const RemoteCase& c = GetParam();
  gmdev::GameConfig game = Game();
  if (c.qualitySettingJson) game.qualitySettingJson = *c.qualitySettingJson;
  StartOnline(game);
  Listen();
  RunFor(3.0F, FrameTime(20));
  EXPECT_TRUE(Logged(c.logged)) << c.logged;
  // Unlike a stored setting, one from the server is a starting point that snapshots still have to
  // confirm.
  EXPECT_FALSE(LiveTune().IsTuningCompleted);
  if (c.applied) {
    EXPECT_EQ(LiveTune().CurrentQualitySetting(), *c.applied);
    EXPECT_TRUE(Logged("Set QualitySetting: " + std::to_string(*c.applied)));
    EXPECT_EQ(LiveTune().Source(), Source::Remote);
    EXPECT_TRUE(LiveTune().IsConfigApplied());
    EXPECT_FALSE(Logged("QuickTune is started"));
  } else {
    // A missing or unusable answer is no error for the tuner; it measures for itself.
    EXPECT_TRUE(Logged("QuickTune is started. Taking sample"));
    EXPECT_EQ(_applied, std::vector<int>{4});  // 20 frames per second
    EXPECT_FALSE(LiveTune().IsConfigApplied());
  }
}

// A text is accepted if it holds a whole number. 7.5 is refused instead of being rounded, and it
// ends in the quick tune like "abc" and a missing value.
INSTANTIATE_TEST_SUITE_P(
    Answers, GmRemoteSettingTest,
    ::testing::Values(
        RemoteCase{"Number", "4", 4, "Received QualitySetting from Server. QualitySetting: 4"},
        RemoteCase{"NumberText", "\"8\"", 8, "Received QualitySetting from Server. QualitySetting: 8"},
        RemoteCase{"Malformed", "\"abc\"", std::nullopt, "[ZelGmLiveTune] : Server returned MALFORMED QualitySetting"},
        RemoteCase{"NotWhole", "7.5", std::nullopt, "Server returned MALFORMED QualitySetting"},
        RemoteCase{"Missing", std::nullopt, std::nullopt, "Server did NOT return any QualitySetting"}),
    [](const ::testing::TestParamInfo<RemoteCase>& p) { return std::string(p.param.name); });

struct SwitchCase {
  friend void PrintTo(const SwitchCase& c, std::ostream* out) { *out << c.name; }
  const char* name;
  // None means that the player never chose, which allows tuning just as 1 does.
  std::optional<int> localSwitch;
  bool serverEnabled;
  bool enabled;
};

class GmLiveTuneSwitchTest : public GmLiveTuneTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(GmLiveTuneSwitchTest, TheLocalSwitchAndTheServerMustBothAllowTuning) {
  const SwitchCase& c = GetParam();
  if (c.localSwitch) engine::PlayerPrefs::SetInt(ZelGmLiveTune::LiveTuneEnabledKey, *c.localSwitch);
  gmdev::GameConfig game = Game();
  // The server switches tuning off by leaving the flag out, since a missing flag is merged as
  // false.
  game.gameSettingsJson = c.serverEnabled ? R"({"trackProgress":true,"liveTuneEnabled":true})" : R"({"trackProgress":true})";
  StartOnline(game);
  Listen();
  RunFor(3.0F, FrameTime(20));
  EXPECT_EQ(LiveTune().IsLiveTuneEnabled(), c.enabled);
  EXPECT_EQ(Logged("QuickTune is started"), c.enabled);
  // This works as a test of the switch because 20 frames per second is low enough for a running
  // tuner to apply something.
  EXPECT_EQ(_applied.empty(), !c.enabled);
}

INSTANTIATE_TEST_SUITE_P(Switches, GmLiveTuneSwitchTest,
                         ::testing::Values(SwitchCase{"NoLocalSwitch", std::nullopt, true, true},
                                           SwitchCase{"LocalOn", 1, true, true},
                                           SwitchCase{"LocalOffServerOn", 0, true, false},
                                           SwitchCase{"LocalOnServerOff", 1, false, false}),
                         [](const ::testing::TestParamInfo<SwitchCase>& p) { return std::string(p.param.name); });

TEST_F(GmLiveTuneTest, NoHandshakeNoTuning) {
  // A stored 7 would be applied after a handshake, as an earlier test shows. Here it must stay
  // unused, so the handshake is what starts the tuner.
  engine::PlayerPrefs::SetInt(ZelGmLiveTune::QualitySettingKey, 7);
  StartOffline();
  Listen();
  RunFor(3.0F, FrameTime(20));
  EXPECT_TRUE(_applied.empty());
  EXPECT_FALSE(LiveTune().IsTuningCompleted);
}

// ---- snapshots and their evaluation ----

struct ResultCase {
  friend void PrintTo(const ResultCase& c, std::ostream* out) { *out << c.name; }
  const char* name;
  int firstFps;
  std::optional<int> secondFps;  // none: the decision after the first snapshot is checked
  // A part of the deciding log line. It tells apart branches that can end in the same setting.
  const char* logged;
  int setting;
  bool completed;
  // The target after the decision: a first snapshot of 18 lowers it from 60 to 30, and the other
  // rows keep 60.
  int targetFps;
};

class GmApplyResultTest : public GmLiveTuneTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(GmApplyResultTest, ApplyResultDecidesFromTheLastTwoSnapshots) {
  const ResultCase& c = GetParam();
  // Leaves the setting at 10 with a sample of about 60 frames per second filed under it, which
  // matters when a later decision returns to 10.
  StartAtSixtyFps();
  Snapshot(c.firstFps);
  EXPECT_EQ(LiveTune().FpsOnLastSnapshot(), static_cast<float>(c.firstFps));
  // The first snapshot replaces the rate that was measured by the quick tune.
  EXPECT_EQ(LiveTune().InitialFps(), c.firstFps);
  LiveTune().ApplyResult();
  if (c.secondFps) {
    // The second snapshot is judged against 40 frames per second at setting 10, so the expected
    // values hold only from this state.
    ASSERT_EQ(LiveTune().CurrentQualitySetting(), 7);  // every second-round case starts from 40 fps at 10
    Snapshot(*c.secondFps);
    LiveTune().ApplyResult();
  }
  EXPECT_TRUE(Logged(c.logged)) << c.logged;
  EXPECT_EQ(LiveTune().CurrentQualitySetting(), c.setting);
  EXPECT_EQ(LiveTune().IsTuningCompleted, c.completed);
  EXPECT_EQ(LiveTune().TargetFps(), c.targetFps);
  EXPECT_FALSE(LiveTune().IsWaitingForApplyResult());
  // Reports are sent asynchronously. Waiting for quiet comes before counting, otherwise "no
  // report" could just mean "not yet".
  ASSERT_TRUE(PumpUntilQuiet());
  if (c.completed) {
    ASSERT_EQ(_completed.size(), 1U);
    EXPECT_EQ(std::get<0>(_completed.front()), c.setting);
    // A completed tuning stores its setting for the next run; the fallback of -1 exposes a missing
    // key.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(ZelGmLiveTune::QualitySettingKey, -1), c.setting);
    EXPECT_EQ(Requests("performance").size(), 1U);
  } else {
    EXPECT_TRUE(_completed.empty());
    EXPECT_TRUE(Requests("performance").empty());
  }
}

// With a target of 60, 40 gives 1 + 9 * 40 / 60 = 7. From there 64 and 25 both end at 8, which
// fits the middle of 7 and 10, 8.5, rounded to even. 45 is better but not enough: 1 + 6 * 45 / 60
// = 5.5 gives 6, now scaled from the current setting 7. 41 is too close to 40 to matter and 36 is
// slightly worse, so the one stays at 7 and the other returns to 10. 18 is measured against 30:
// 6.4 gives 6.
INSTANTIATE_TEST_SUITE_P(
    Decisions, GmApplyResultTest,
    ::testing::Values(
        ResultCase{"FirstReachesTarget", 64, std::nullopt, "[ZelGmLiveTune] : Target FPS is reached", 10, true, 60},
        ResultCase{"FirstGotBetter", 40, std::nullopt, "[ZelGmLiveTune] : Got better", 7, false, 60},
        ResultCase{"WeakDeviceTargetsThirty", 18, std::nullopt, "Got better", 6, false, 30},
        ResultCase{"TooBigJumpTriesHigher", 40, 64,
                   "Target FPS is reached. But There was too big difference try higher value", 8, false, 60},
        ResultCase{"SecondReachesTarget", 40, 55, "[ZelGmLiveTune] : Target FPS is reached", 7, true, 60},
        ResultCase{"NothingChanged", 40, 41, "Nothing changed on last try, stay! targetFrameRate:41", 7, true, 60},
        ResultCase{"GoneTooBad", 40, 25, "Gone too bad, try lower value", 8, false, 60},
        ResultCase{"LittleBadGoesBackToASampledSetting", 40, 36, "Gone a little bad, go back and stay", 10, true, 60},
        ResultCase{"SecondGotBetter", 40, 45, "[ZelGmLiveTune] : Got better", 6, false, 60}),
    [](const ::testing::TestParamInfo<ResultCase>& p) { return std::string(p.param.name); });

TEST_F(GmLiveTuneTest, SettingASampledValueChoosesTheBestSampleAndReportsOnce) {
  StartAtSixtyFps();
  Snapshot(40);
  LiveTune().ApplyResult();  // to 7
  Snapshot(36);
  LiveTune().ApplyResult();  // back to 10, which was sampled at start
  EXPECT_TRUE(Logged("We are in a loop, choose best sample and continue"));
  // Two samples belong to setting 10: about 60 from the start and 40 from the first snapshot. The
  // higher one wins. 1 / 60 is not exact in float, hence 59.999996.
  EXPECT_TRUE(Logged("## BEST SAMPLE: QualitySetting: 10, FPS: 59.999996"));
  ASSERT_EQ(_completed.size(), 1U);
  // The fraction is cut and not rounded, so 59.999996 is reported as 59, and the target frame rate
  // below follows it.
  EXPECT_EQ(_completed.front(), std::make_tuple(10, 59, Source::Runtime));
  EXPECT_EQ(World().GetTime().TargetFrameRate(), 59);

  ASSERT_TRUE(PumpUntilQuiet());
  const auto reports = Requests("performance");
  ASSERT_EQ(reports.size(), 1U);
  // The names are compared as a list, so an added, missing or moved field fails here.
  EXPECT_EQ(reports.front().FieldNames(),
            (std::vector<std::string>{"clientApiVersion", "secretKey", "gameId", "deviceModel", "deviceOs",
                                      "qualitySetting", "initialFps", "finalFps"}));
  EXPECT_EQ(reports.front().Field("qualitySetting"), "10");
  // The first snapshot counts as the initial rate, not the 60 seen at the start.
  EXPECT_EQ(reports.front().Field("initialFps"), "40");
  EXPECT_EQ(reports.front().Field("finalFps"), "59");
  EXPECT_FALSE(reports.front().chunked);
  EXPECT_TRUE(Logged("[ZelGmLiveTune] : Performance report is sent!"));
  EXPECT_TRUE(Logged("PerformanceReport:\nplayerId:" + std::to_string(ZelkorGM::ZelGm::PlayerId()) + "\ngameId: " +
                     std::to_string(kGameId) + "\nqualitySetting: 10\ninitialFps: 40\nfinalFps: 59"));
}

TEST_F(GmLiveTuneTest, UnappliedSnapshotRefusesTheNextAndApplyWithoutSnapshotIsLogged) {
  StartAtSixtyFps();
  // After the quick tune there is nothing to apply, so the call logs a line and leaves the tuner
  // ready for the snapshot below.
  LiveTune().ApplyResult();
  EXPECT_TRUE(Logged("[ZelGmLiveTune] : No Snapshot to Apply"));
  Snapshot(40);
  LiveTune().TakeSnapshot(1);
  EXPECT_TRUE(Logged("There is unapplied results. Snapshot will NOT be taken"));
  // The quick tune takes samples too, so the pending result blocks it in the same way and the
  // message appears a second time.
  LiveTune().QuickTune();
  EXPECT_EQ(CountLogged("There is unapplied results. Snapshot will NOT be taken"), 2U);
}

TEST_F(GmLiveTuneTest, ServerSettingNeedsTwoSnapshotsBeforeAnEvaluation) {
  gmdev::GameConfig game = Game();
  game.qualitySettingJson = "6";
  StartOnline(game);
  Listen();
  // One second is enough here: with a setting from the server no quick tune has to finish first.
  RunFor(1.0F, FrameTime(60));
  Snapshot(40);
  // The server's setting has no earlier sample to be compared with, so this call uses up the
  // snapshot and keeps 6.
  LiveTune().ApplyResult();
  EXPECT_TRUE(Logged("Config applied but previous snapshot is NOT available. Wait for next capture."));
  EXPECT_EQ(LiveTune().CurrentQualitySetting(), 6);
  // 41 after 40 counts as no change, so the tuning ends at the current setting.
  Snapshot(41);
  LiveTune().ApplyResult();
  EXPECT_TRUE(Logged("Nothing changed on last try, stay!"));
  ASSERT_EQ(_completed.size(), 1U);
  // The final setting is the server's: its source stays Remote.
  EXPECT_EQ(_completed.front(), std::make_tuple(6, 41, Source::Remote));
}

// ---- the arithmetic ----

struct CalculateCase {
  float averageFps;
  float targetFps;
  int setting;
};

TEST(GmLiveTuneMath, CalculateQualitySettingRoundsHalvesToEvenAndClamps) {
  // The result fits 1 + 9 * average / target, rounded and kept within 1 to 10. 30 of 60 gives 5.5
  // and so 6, 50 of 60 gives 8.5 and so 8: both halves go to the even number. 120 of 60 would give
  // 19 and is held at 10; -5 would give 0.25 and is held at 1.
  const CalculateCase cases[] = {{30.0F, 60.0F, 6}, {10.0F, 60.0F, 2}, {25.0F, 60.0F, 5}, {50.0F, 60.0F, 8},
                                 {0.0F, 60.0F, 1},  {120.0F, 60.0F, 10}, {18.0F, 30.0F, 6}, {-5.0F, 60.0F, 1}};
  for (const CalculateCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.averageFps << " / " << c.targetFps);
    EXPECT_EQ(ZelGmLiveTune::CalculateQualitySetting(c.averageFps, c.targetFps), c.setting);
  }
}

struct OutlierCase {
  const char* name;
  std::vector<float> values;
  double k;
  // The expected values in their original order, since the vectors are compared element by
  // element.
  std::vector<float> kept;
  double deviation;
};

TEST(GmLiveTuneMath, SkipOutliersKeepsValuesWithinKDeviations) {
  // The deviation divides by the number of values. {60, 60, 60, 60, 10} has mean 50 and variance
  // 2000 / 5 = 400, so the deviation is 20 and 10 lies outside 30 to 70. For 10 to 50 the
  // deviation is about 14.14: k = 1 keeps 15.86 to 44.14, and k = 1.5 widens that to 8.79 to
  // 51.21. Equal values have deviation 0 and must survive, so the bounds are inclusive. An empty
  // list gives 0.
  const OutlierCase cases[] = {
      {"Empty", {}, 1.0, {}, 0.0},
      {"AllEqual", {30, 30, 30}, 1.0, {30, 30, 30}, 0.0},
      {"OneSpike", {60, 60, 60, 60, 10}, 1.0, {60, 60, 60, 60}, 20.0},
      {"TwoSided", {10, 20, 30, 40, 50}, 1.0, {20, 30, 40}, 14.142135623730951},
      {"WiderK", {10, 20, 30, 40, 50}, 1.5, {10, 20, 30, 40, 50}, 14.142135623730951},
  };
  // Both functions read the number through a selector; plain floats need none, so this one returns
  // its argument.
  const auto identity = [](float value) { return value; };
  for (const OutlierCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ZelGmFpsSampler::SkipOutliers(c.values, c.k, identity), c.kept);
    EXPECT_DOUBLE_EQ(ZelGmFpsSampler::StandardDeviation(c.values, identity), c.deviation);
  }
}

}  // namespace
}  // namespace quendra::gmtest
