// The GM configuration record, its stored "gm…" values, the service settings and the merge of
// the server's game settings.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "GmTestFixture.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/Settings.h"
#include "gm/GmClock.h"
#include "gm/GmSettings.h"
#include "gm/ZelGmConfig.h"
#include "gm/ZelGmGameSettings.h"
#include "utils/Json.h"

namespace quendra::gmtest {
namespace {

using namespace std::chrono;
using engine::PlayerPrefs;
using ZelkorGM::GmClock;
using ZelkorGM::ZelGmConfig;
using ZelkorUtils::DateTime;

// Builds the instant from calendar days plus hours and minutes with no time zone involved, so the
// expected dates do not depend on the machine that runs the tests. At(2026, 3, 10, 15, 0) is
// fifteen hours after midnight of 10 March.
DateTime At(int year, unsigned month, unsigned day, int hour, int minute) {
  const year_month_day date{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
  return DateTime{sys_days{date} + hours{hour} + minutes{minute}};
}

TEST_F(GmTest, FirstRunIsTheFirstSessionAndLaterRunsAreNot) {
  // The clock is fixed before the config is built, because the constructor stores the launch date
  // that the lines below compare.
  GmClock::SetSource([] { return At(2026, 3, 10, 15, 0); });
  const ZelGmConfig first(kGameId, kSecretKey);
  EXPECT_TRUE(first.IsFirstSession);
  // The fallback of -1 differs from the expected 0, so a key that was never written fails here
  // instead of passing as "no longer the first time".
  EXPECT_EQ(PlayerPrefs::GetInt("gmIsFirstTime", -1), 0);
  EXPECT_EQ(PlayerPrefs::GetString("gmInitialLaunchTime"), "10 March 2026");
  // The stored text holds a day and no time, so a launch at 15:00 reads back as midnight of that
  // day.
  EXPECT_EQ(first.InitialLaunchTime(), At(2026, 3, 10, 0, 0));
  EXPECT_EQ(first.UserAge(), 0);

  // A second config over the same stored values stands for the next run of the game.
  const ZelGmConfig second(kGameId, kSecretKey);
  EXPECT_FALSE(second.IsFirstSession);
}

TEST_F(GmTest, UserAgeCountsCalendarDaysFromTheFirstLaunch) {
  GmClock::SetSource([] { return At(2026, 3, 10, 23, 30); });
  const ZelGmConfig config(kGameId, kSecretKey);
  // One hour later, but past midnight: the age is already 1, which counting full 24-hour periods
  // would not give.
  GmClock::SetSource([] { return At(2026, 3, 11, 0, 30); });
  EXPECT_EQ(config.UserAge(), 1);
  // From 10 to 20 March is ten days; the late minute on the last day must not round it up to
  // eleven.
  GmClock::SetSource([] { return At(2026, 3, 20, 23, 59); });
  EXPECT_EQ(config.UserAge(), 10);
}

TEST_F(GmTest, UnreadableStoredDateCountsAsNow) {
  // A stored 0 marks this as a later run, so the config meets the unreadable text below instead of
  // recording a first launch of its own.
  PlayerPrefs::SetInt("gmIsFirstTime", 0);
  PlayerPrefs::SetString("gmInitialLaunchTime", "the day before yesterday");
  const ZelGmConfig config(kGameId, kSecretKey);
  EXPECT_EQ(config.UserAge(), 0);
}

TEST_F(GmTest, StoredDeviceIdIsKeptAcrossRuns) {
  PlayerPrefs::SetString("gmDeviceId", "device-from-an-earlier-run");
  const ZelGmConfig config(kGameId, kSecretKey);
  EXPECT_EQ(config.DeviceId, "device-from-an-earlier-run");

  // With the key gone the next config has to make an id and store it again, which the last two
  // checks compare.
  PlayerPrefs::DeleteKey("gmDeviceId");
  const ZelGmConfig fresh(kGameId, kSecretKey);
  EXPECT_EQ(fresh.DeviceId.size(), 64U);  // the engine's hashed per-device id
  EXPECT_EQ(PlayerPrefs::GetString("gmDeviceId"), fresh.DeviceId);
}

TEST_F(GmTest, AdvertisingIdAnswerStoresUsableIdsOnly) {
  ZelGmConfig config(kGameId, kSecretKey);
  int raised = 0;
  // The event is static and outlives this test, while the handler holds a reference to a local
  // counter. That is why the subscription is cleared at the end.
  ZelGmConfig::AdvertisingIdReceived.Subscribe([&] { ++raised; });
  config.OnAdvertisingIdReceived("6f1c0f0e-0000-4000-8000-1234567890ab", true, "");
  EXPECT_TRUE(config.IsAdvertisingIdReceived);
  EXPECT_EQ(config.AdvertisingId(), "6f1c0f0e-0000-4000-8000-1234567890ab");
  EXPECT_EQ(raised, 1);

  // The zero id, reported with tracking off, takes away the id stored a moment ago and raises no
  // event, so the counter stays at 1.
  config.OnAdvertisingIdReceived(std::string(ZelGmConfig::ZeroAdvertisingId), false, "");
  EXPECT_FALSE(config.AdvertisingId().has_value());
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(Logged("Advertising Id Received. Id: 00000000-0000-0000-0000-000000000000, TrackingEnabled: False"));
  ZelGmConfig::AdvertisingIdReceived.Clear();
}

TEST_F(GmTest, StoredFlagsAndRefSource) {
  const ZelGmConfig config(kGameId, kSecretKey);
  EXPECT_EQ(config.GetNonEmptyRefSource(), "Organic");
  // An empty stored text is treated like a missing one, so callers get "Organic" in both cases.
  PlayerPrefs::SetString("gmRefSource", "");
  EXPECT_EQ(config.GetNonEmptyRefSource(), "Organic");
  PlayerPrefs::SetString("gmRefSource", "video_network");
  EXPECT_EQ(config.GetNonEmptyRefSource(), "video_network");

  PlayerPrefs::SetInt("gmIsAttributionUpdated", 2);  // only 1 is true
  EXPECT_FALSE(config.IsAttributionUpdated());
  const_cast<ZelGmConfig&>(config).SetIsAttributionUpdated(true);
  EXPECT_EQ(PlayerPrefs::GetInt("gmIsAttributionUpdated"), 1);
}

struct VersionCase {
  const char* text;
  float version;
};

class ClientVersionTest : public GmTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(ClientVersionTest, AppVersionReadsAsADecimalNumber) {
  // Set before the config is built, so the case holds whether the version is read at construction
  // or at the call.
  World().GetApplication().SetVersion(GetParam().text);
  const ZelGmConfig config(kGameId, kSecretKey);
  EXPECT_FLOAT_EQ(config.ClientVersion(), GetParam().version);
}

// Reading stops where the text is no longer a decimal number: "1.2.3" gives 1.2 and "beta" gives
// 0. "10.05" shows that the digits after the point keep their place and do not turn into 10.5.
INSTANTIATE_TEST_SUITE_P(Versions, ClientVersionTest,
                         ::testing::Values(VersionCase{"1.4", 1.4F}, VersionCase{"2", 2.0F}, VersionCase{"1.2.3", 1.2F},
                                           VersionCase{"10.05", 10.05F}, VersionCase{"beta", 0.0F}));

// ---- service settings ----

class ScopedEnv {
 public:
  // The last argument of 1 makes setenv replace a value the process already has.
  ScopedEnv(const char* name, const char* value) : _name(name) { ::setenv(name, value, 1); }
  // The variable is removed, not put back to an earlier value, so a variable inherited from the
  // shell is gone after the first test that uses it.
  ~ScopedEnv() { ::unsetenv(_name); }
  // A copy would unset the variable when it is destroyed, while the original still needs it.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Holds the pointer and not a copy of the text, so the name must outlive the object; string
  // literals do.
  const char* _name;
};

TEST_F(GmTest, ServiceSettingsComeFromTheFileWithEnvironmentOverrides) {
  auto parsed = engine::Settings::Parse(R"(
[gm]
tracker_url = "https://gm.example.test/tracker/"
game_id = 17
secret_key = "from-the-file"
)",
                                        "test");
  ASSERT_TRUE(parsed);
  engine::Settings settings = std::move(parsed).Value();
  // The file holds a different key, so finding kSecretKey in the result proves that the
  // environment wins.
  const ScopedEnv key("QUENDRA_GM_SECRET_KEY", kSecretKey);
  const ScopedEnv ca("QUENDRA_GM_CA_FILE", "/tmp/dev-ca.pem");
  auto gm = ZelkorGM::GmSettings::FromSettings(settings);
  ASSERT_TRUE(gm) << gm.ErrorMessage();
  // The slash at the end of the configured address is dropped.
  EXPECT_EQ(gm->trackerUrl, "https://gm.example.test/tracker");
  EXPECT_EQ(gm->gameId, 17);
  EXPECT_EQ(gm->secretKey, kSecretKey);
  EXPECT_EQ(gm->caFile, "/tmp/dev-ca.pem");
  // The file does not name a store address, so this is the default.
  EXPECT_EQ(gm->iosStoreUrl, "https://apps.apple.com");
  EXPECT_TRUE(settings.IsSecret("gm.secret_key"));
  // The key came from the environment, and the printable form of the settings must still not show
  // it.
  EXPECT_EQ(settings.ToDisplayString().find(kSecretKey), std::string::npos);
}

struct BadSettingsCase {
  const char* toml;
  // A part of the expected message, so a case can name as little as the key.
  const char* message;
};

class BadServiceSettingsTest : public GmTest, public ::testing::WithParamInterface<BadSettingsCase> {};

TEST_P(BadServiceSettingsTest, BadValuesAreReportedByKeyWithoutTheSecret) {
  auto parsed = engine::Settings::Parse(GetParam().toml, "test");
  ASSERT_TRUE(parsed);
  engine::Settings settings = std::move(parsed).Value();
  // None of the cases sets a key, so it is supplied here. The tested value is then the one thing
  // left to complain about, and the check that the message omits the key has a real key to look
  // for.
  const ScopedEnv key("QUENDRA_GM_SECRET_KEY", kSecretKey);
  auto gm = ZelkorGM::GmSettings::FromSettings(settings);
  ASSERT_FALSE(gm);
  EXPECT_NE(gm.ErrorMessage().find(GetParam().message), std::string::npos) << gm.ErrorMessage();
  EXPECT_EQ(gm.ErrorMessage().find(kSecretKey), std::string::npos);
}

// 4294967296 is 2 to the power of 32 and would become 0 if it were cut to 32 bits, so it has to be
// refused before any narrowing. The quoted "1001" looks like a number but has the wrong type.
INSTANTIATE_TEST_SUITE_P(
    Values, BadServiceSettingsTest,
    ::testing::Values(BadSettingsCase{"[gm]\ntracker_url = \"http://gm.example.test/tracker\"\n",
                                      "'gm.tracker_url' must be an https URL"},
                      BadSettingsCase{"[gm]\ngame_id = 4294967296\n", "'gm.game_id' must fit a 32-bit integer"},
                      BadSettingsCase{"[gm]\ngame_id = \"1001\"\n", "gm.game_id"},
                      BadSettingsCase{"[gm]\nios_store_url = \"ftp://store\"\n", "'gm.ios_store_url'"}));

// ---- the server's game settings ----

ZelkorGM::ZelGmGameSettings FromText(const char* json) {
  // The decoded result is kept in a local because the map passed on below is reached through it.
  const ZelkorUtils::JsonResult decoded = ZelkorUtils::Json::Deserialize(json);
  // The map is dereferenced unchecked, so the text must be a JSON object.
  return ZelkorGM::ZelGmGameSettings::FromJson(*decoded.Value().AsMap());
}

TEST(ZelGmGameSettingsTest, MergeTakesPresentTextsNonZeroVersionAndEveryFlag) {
  // The flags start as true, so a flag that reads false later was switched off by a merge.
  ZelkorGM::ZelGmGameSettings settings("com.quendra.game", true, true, true);
  settings.Merge(FromText(R"({"liveTuneEnabled":true,"minClientVersion":1.5,"adjustGiftEvent":"g"})"));
  EXPECT_TRUE(settings.LiveTuneEnabled());
  EXPECT_FALSE(settings.LegacyMarketingEnabled());  // missing flags become false
  EXPECT_EQ(settings.AppStoreId().value_or(""), "com.quendra.game");

  // The empty id and the version 0 count as "not given": the checks below still find the id from
  // the constructor and 1.5 from the first merge.
  settings.Merge(FromText(R"({"appStoreId":"","minClientVersion":0,"trackProgress":true})"));
  EXPECT_FALSE(settings.LiveTuneEnabled());  // a text without liveTuneEnabled switches the tuner off
  EXPECT_TRUE(settings.TrackProgress());
  EXPECT_FLOAT_EQ(settings.MinClientVersion(), 1.5F);
  EXPECT_EQ(settings.AppStoreId().value_or(""), "com.quendra.game");
  // The second text has no token, so the one from the first merge stays.
  EXPECT_EQ(settings.AdjustGiftEventToken().value_or(""), "g");
  // Neither text names this setting and it still reads true, unlike the missing flags, which
  // became false.
  EXPECT_TRUE(settings.PersistentProgressEnabled());

  settings.Merge(FromText(R"({"appStoreId":"id123","trackProgress":"yes"})"));
  EXPECT_EQ(settings.AppStoreId().value_or(""), "id123");
  EXPECT_FALSE(settings.TrackProgress());  // a flag of the wrong type reads as false
}

}  // namespace
}  // namespace quendra::gmtest
