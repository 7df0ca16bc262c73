/*
 * Runs the stats layer against a real save file in a temporary directory, so each check can look
 * at the value in memory, at the stored entry, or at both. Opening wires three layers together: a
 * key-value store on disk, an obscured view over it, and the static stats class that is pointed at
 * that view. Loading is a separate, later call, which lets a test plant stored values first. Tests
 * then change values through the player data singleton, trigger a save by one of several routes,
 * and often reopen the same file to see what reached the disk.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "TempDir.h"
#include "TestWorld.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/ObscuredStore.h"
#include "game/flow/models/PlayerData.h"
#include "game/flow/models/StatKeys.h"
#include "runtime/ZelLog.h"

namespace {

using Game::Scripts::Models::PlayerData;
using Game::Scripts::Models::StatKeys;
using quendra::test::TempDir;
using quendra::test::TestWorld;
using Velmora::Plugins::VelStats::PlayerStats;
namespace M = Velmora::Plugins::VelStats::Models;

// A save file on disk, the obscured view on it and a freshly registered stats table.
class StatsFixture : public testing::Test {
 protected:
  // The setup sits in Open because gtest's ASSERT macros return from the function they are in,
  // which a constructor does not allow.
  StatsFixture() { Open(); }
  // PlayerStats and the debug flag are static and outlive the test, so the store pointer is
  // cleared before the members it points to are destroyed, and the flag does not leak into the
  // next test.
  ~StatsFixture() override {
    PlayerStats::UseStore(nullptr);
    ZelkorLog::ZelLog::IsDebugModeOn = false;
  }

  // Also called in the middle of a test to act as a restart on the same file. Teardown goes from
  // the user down to the file: first the static pointer, then the view, then the store that the
  // view was created on. ResetRegistration comes last, so values seen after the next Initialize
  // come from the file or the defaults, not from memory.
  void Open() {
    PlayerStats::UseStore(nullptr);
    obscured.reset();
    store.reset();
    auto opened = engine::KeyValueStore::Open(dir / "save.db");
    ASSERT_TRUE(opened) << opened.ErrorMessage();
    store.emplace(std::move(opened).Value());
    auto view = engine::ObscuredStore::Create(*store, "test-secret", "device");
    ASSERT_TRUE(view) << view.ErrorMessage();
    obscured.emplace(std::move(view).Value());
    PlayerStats::UseStore(&*obscured);
    PlayerData::ResetRegistration();
  }
  // Kept apart from Open so that a test can write entries into the store before they are loaded.
  void Initialize() { PlayerStats::Initialize(&PlayerData::Stats()); }

  // Members are destroyed in reverse order, so the view goes before its store, and the store
  // closes its file before the directory goes.
  TempDir dir;
  TestWorld w;
  std::optional<engine::KeyValueStore> store;
  std::optional<engine::ObscuredStore> obscured;
  PlayerData& data = PlayerData::Instance();
};

// Initialize alone writes the defaults, with no save call in between. The two HasStat checks pin
// the key text under which the league index is stored, which is not the same as the constant's
// name.
TEST_F(StatsFixture, FirstRunWritesEveryDefault) {
  Initialize();
  EXPECT_EQ(store->Count(), 10U);
  EXPECT_EQ(data.PlayerLevel(), 1);
  EXPECT_EQ(data.LeaderboardLeagueIndex(), -1);
  EXPECT_EQ(data.LogUpgradeLevel(), 1);
  EXPECT_EQ(data.IncomeUpgradeLevel(), 1);
  EXPECT_TRUE(data.SoundEnabled());
  EXPECT_FALSE(data.DiveTutorialShown());
  EXPECT_EQ(obscured->StoredType(StatKeys::LeaderboardLeagueIndex), engine::ObscuredType::Int);
  EXPECT_EQ(obscured->StoredType(StatKeys::Vibration), engine::ObscuredType::Bool);
  EXPECT_TRUE(PlayerStats::HasStat("LeaderboardLeagueTypeIndex"));
  EXPECT_FALSE(PlayerStats::HasStat("LeaderboardLeagueIndex"));
}

TEST_F(StatsFixture, ANullStatIsNotRegisteredSoLoadingAndSavingPassItOver) {
  Velmora::Plugins::VelStats::StatsTable table;
  table.Add("ghost", nullptr);
  EXPECT_EQ(table.Count(), 0U);
  PlayerStats::Initialize(&table);
  EXPECT_FALSE(PlayerStats::HasStat("ghost"));
  EXPECT_TRUE(PlayerStats::SaveDirtyStats());
  EXPECT_EQ(store->Count(), 0U);
  PlayerStats::Initialize(nullptr);  // the table goes out of scope
}

// The bounds are applied before the comparison with the current value. Setting 25 stores 20 and
// raises Changed once; setting -5 becomes 0, which the coins already hold, so that stat stays
// unmarked.
TEST_F(StatsFixture, WritesAreClampedAndOnlyChangesMarkDirty) {
  Initialize();
  int changed = 0;
  PlayerData::Stats().Find(StatKeys::LogUpgradeLevel)->Changed.Subscribe([&] { ++changed; });
  data.SetLogUpgradeLevel(25);
  EXPECT_EQ(data.LogUpgradeLevel(), 20);
  EXPECT_EQ(changed, 1);
  data.SetLogUpgradeLevel(20);
  EXPECT_EQ(changed, 1) << "the same value neither raises Changed nor marks dirty";
  data.SetCurrencyAmount(-5);
  EXPECT_EQ(data.CurrencyAmount(), 0);
  EXPECT_FALSE(PlayerData::Stats().Find(StatKeys::CurrencyAmount)->IsDirty());
  EXPECT_EQ(PlayerStats::GetMax<std::int32_t>(StatKeys::IncomeUpgradeLevel), 20);
  EXPECT_EQ(PlayerStats::GetMin<std::int32_t>(StatKeys::LeaderboardLeagueIndex), -1);
}

TEST_F(StatsFixture, SavedValuesSurviveAReopenAndChangedBackValuesAreStillWritten) {
  Initialize();
  data.SetCurrencyAmount(300);
  data.SetPlayerLevel(7);
  data.SetPlayerLevel(8);
  data.SetFirstLevelCompleted(true);
  // Sound goes off and on again, so at the save it equals the stored value, yet the save still has
  // to clear its dirty mark.
  data.SetSoundEnabled(false);
  data.SetSoundEnabled(true);
  PlayerStats::SaveDirtyStats();
  EXPECT_FALSE(PlayerData::Stats().Find(StatKeys::SoundEnabled)->IsDirty());
  Open();
  Initialize();
  EXPECT_EQ(data.CurrencyAmount(), 300);
  EXPECT_EQ(data.PlayerLevel(), 8);
  EXPECT_TRUE(data.FirstLevelCompleted());
  EXPECT_TRUE(data.SoundEnabled());
  EXPECT_FALSE(PlayerData::Stats().Find(StatKeys::CurrencyAmount)->IsDirty()) << "clean after load";
}

// Bounds apply to setting, not to loading: a stored 40 is kept although the maximum is 20, while
// setting 39 afterwards is cut to 20.
TEST_F(StatsFixture, StoredValueOutsideBoundsLoadsUnchanged) {
  ASSERT_TRUE(obscured->SetInt(StatKeys::LogUpgradeLevel, 40));
  Initialize();
  EXPECT_EQ(data.LogUpgradeLevel(), 40);
  data.SetLogUpgradeLevel(39);
  EXPECT_EQ(data.LogUpgradeLevel(), 20);
}

TEST_F(StatsFixture, PeriodicSaveRunsEveryFifteenRealSeconds) {
  Initialize();
  // Game time stands still, so only a timer that runs on real time can trigger the save below.
  w.Time().SetTimeScale(0.0F);
  w.Step();
  data.SetCurrencyAmount(42);
  // 14 seconds fall short of the 15 second period, and the stored value is still the default 0;
  // 1.1 more bring the total past 15.
  w.Seconds(14.0F);
  EXPECT_EQ(obscured->GetInt(StatKeys::CurrencyAmount), 0);
  w.Seconds(1.1F);
  EXPECT_EQ(obscured->GetInt(StatKeys::CurrencyAmount), 42);
}

TEST_F(StatsFixture, PauseAndQuitSave) {
  Initialize();
  data.SetPlayerLevel(3);
  // A resume reports false and must not save, so the store keeps the default level 1 until the
  // pause arrives.
  PlayerStats::OnPauseStateChanged(false);
  EXPECT_EQ(obscured->GetInt(StatKeys::PlayerLevel), 1);
  PlayerStats::OnPauseStateChanged(true);
  EXPECT_EQ(obscured->GetInt(StatKeys::PlayerLevel), 3);
  data.SetPlayerLevel(4);
  PlayerStats::OnAppQuit();
  EXPECT_EQ(obscured->GetInt(StatKeys::PlayerLevel), 4);
}

TEST_F(StatsFixture, WrongTypeOrUnknownKeyLogsAndThrows) {
  Initialize();
  ZelkorLog::ZelLog::IsDebugModeOn = true;
  // The level exists but as an int, so asking for a float fails like a missing key, with the same
  // "does NOT exist" message.
  EXPECT_THROW(PlayerStats::Get<float>(StatKeys::PlayerLevel), M::InvalidCastException);
  EXPECT_TRUE(w.Log().Contains(engine::LogChannel::Error, "[PlayerStats] : PlayerLevel does NOT exist in DefaultPlayerStats."));
  EXPECT_THROW(PlayerStats::Set<int>("Nope", 1), M::InvalidCastException);
  EXPECT_THROW(PlayerStats::Set<std::string>(StatKeys::PlayerLevel, "abc"), M::InvalidCastException);
  EXPECT_EQ(data.PlayerLevel(), 1) << "the table is unchanged";
}

// Three entries are planted before loading: one of the wrong type, one valid, and one whose stored
// text is then altered. Each is judged on its own, so the valid 500 coins load while the other two
// return to their default of 1.
TEST_F(StatsFixture, WrongEntryTypeOrTamperedValueFallsBackToTheDefaultAndKeepsTheRest) {
  ASSERT_TRUE(obscured->SetString(StatKeys::PlayerLevel, "seven"));
  ASSERT_TRUE(obscured->SetInt(StatKeys::CurrencyAmount, 500));
  ASSERT_TRUE(obscured->SetInt(StatKeys::LeaderboardPosition, 9));
  // Edit the stored row behind the store's back.
  const std::string raw = engine::ObscuredStore::StorageKey(StatKeys::LeaderboardPosition);
  // Read and written through the plain store, because the obscured view would encode the new text
  // afresh and leave nothing altered.
  std::string text = store->GetString(raw);
  // Choosing between two letters guarantees a real change: an 'a' becomes 'b', and anything else
  // becomes 'a'.
  text[text.size() - 3] = text[text.size() - 3] == 'a' ? 'b' : 'a';
  ASSERT_TRUE(store->SetString(raw, text));
  ZelkorLog::ZelLog::IsDebugModeOn = true;
  Initialize();
  EXPECT_EQ(data.PlayerLevel(), 1);
  EXPECT_TRUE(w.Log().Contains("PlayerLevel is stored as string, expected int"));
  EXPECT_EQ(data.LeaderboardPosition(), 1);
  EXPECT_EQ(data.CurrencyAmount(), 500) << "nothing else is lost";
}

// A level's end changes the coins and the level; a kill between their two writes must leave both
// as they were, or the level is replayed and paid again.
TEST_F(StatsFixture, KillBetweenTwoStatsOfOneSaveKeepsNeither) {
  Initialize();
  // The 300 is saved before the fork, so it is the state that the interrupted save has to leave
  // behind.
  data.SetCurrencyAmount(300);
  ASSERT_TRUE(PlayerStats::SaveDirtyStats());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A connection of its own: SQLite connections must not cross a fork.
    auto own = engine::KeyValueStore::Open(dir / "save.db");
    // The child leaves with _exit, which skips destructors and gtest's own teardown; those belong
    // to the parent. Codes 2 and 3 mean a failed setup, and 4 means the save ran to its end
    // without being killed.
    if (!own) ::_exit(2);
    auto view = engine::ObscuredStore::Create(own.Value(), "test-secret", "device");
    if (!view) ::_exit(3);
    PlayerStats::UseStore(&view.Value());
    // The first call of the observer kills the process, so the save is cut off with two changed
    // stats pending.
    PlayerStats::SetWriteObserver([](const std::string&) { ::raise(SIGKILL); });
    data.SetCurrencyAmount(612);
    data.SetPlayerLevel(2);
    PlayerStats::SaveDirtyStats();
    ::_exit(4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Any normal exit fails here. The printed status is the raw wait status, so on Linux exit code 4
  // shows up as 1024 (4 shifted left by 8 bits).
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << status;
  // The child changed its own copy of memory, so the parent has to reopen the file to see what the
  // child left in it.
  Open();
  Initialize();
  EXPECT_EQ(data.CurrencyAmount(), 300);
  EXPECT_EQ(data.PlayerLevel(), 1);

  // Without the kill both are saved, and the level's save leaves a last-good copy.
  data.SetCurrencyAmount(612);
  data.SetPlayerLevel(2);
  ASSERT_TRUE(PlayerStats::SaveLevelResult());
  EXPECT_TRUE(std::filesystem::exists(engine::KeyValueStore::LastGoodCopyPath(dir / "save.db")));
  Open();
  Initialize();
  EXPECT_EQ(data.CurrencyAmount(), 612);
  EXPECT_EQ(data.PlayerLevel(), 2);
}

// Between a level's end and its result's save, the periodic, pause and quit saves leave the coins
// out: the panel banks them before the level moves on, and a kill in between must pay neither.
TEST_F(StatsFixture, SavesBeforeALevelResultLeaveItsCoinsAndLevelOut) {
  Initialize();
  data.SetCurrencyAmount(300);
  // From here until SaveLevelResult, ordinary saves hold back the coins and the level.
  PlayerData::BeginLevelResult();
  data.SetCurrencyAmount(612);     // the game-over panel banks the coins
  data.SetSoundEnabled(false);     // anything else is saved as usual
  PlayerStats::OnPauseStateChanged(true);
  Open();
  Initialize();
  EXPECT_EQ(data.CurrencyAmount(), 300);
  EXPECT_EQ(data.PlayerLevel(), 1);
  EXPECT_FALSE(data.SoundEnabled());

  PlayerData::BeginLevelResult();
  data.SetCurrencyAmount(612);
  // 16 seconds exceed the 15 second period, so a periodic save falls between the banked coins and
  // the level change.
  w.Seconds(16.0F);                // a periodic save comes
  data.SetPlayerLevel(2);          // the level moves on
  ASSERT_TRUE(PlayerStats::SaveLevelResult());
  data.SetCurrencyAmount(700);     // after the result, saves take the coins again
  ASSERT_TRUE(PlayerStats::SaveDirtyStats());
  Open();
  Initialize();
  EXPECT_EQ(data.CurrencyAmount(), 700);
  EXPECT_EQ(data.PlayerLevel(), 2);
}

// The number counts steps of 100 nanoseconds from the start of year 1, which is why 0 prints as
// 01/01/0001. One hour is 3600 times 10,000,000, the 36000000000 added below.
TEST(DateTime, GeneralInvariantForm) {
  EXPECT_EQ((M::DateTime{630822816000000000}).ToString(), "01/01/2000 00:00:00");
  EXPECT_EQ((M::DateTime{0}).ToString(), "01/01/0001 00:00:00");
  M::DateStat stat;
  EXPECT_TRUE(stat.Set(M::DateTime{637134336000000000 + 36000000000}));  // 2020-01-01 01:00
  EXPECT_EQ(stat.ValueText(), "01/01/2020 01:00:00");
}

}  // namespace
