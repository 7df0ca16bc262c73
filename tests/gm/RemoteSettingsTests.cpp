// Remote settings: precedence of received, stored and default values; typed reads.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "GmTestFixture.h"
#include "engine/io/PlayerPrefs.h"
#include "gm/RemoteSettings/RemoteBool.h"
#include "gm/RemoteSettings/RemoteFloat.h"
#include "gm/RemoteSettings/RemoteInt.h"
#include "gm/RemoteSettings/RemoteString.h"
#include "gm/RemoteSettings/ZelGmRemoteSettings.h"
#include "gm/ZelGm.h"

namespace quendra::gmtest {
namespace {

using ZelkorGM::ZelGm;
using ZelkorGM::RemoteSettings::RemoteBool;
using ZelkorGM::RemoteSettings::RemoteFloat;
using ZelkorGM::RemoteSettings::RemoteInt;
using ZelkorGM::RemoteSettings::RemoteString;
using ZelkorGM::RemoteSettings::ZelGmRemoteSettings;
using Status = ZelGm::InitializationStatus;

// The cast is unchecked and relies on the client's provider being a ZelGmRemoteSettings. The tests
// need that type to call its status and handshake callbacks directly.
ZelGmRemoteSettings& Provider() { return static_cast<ZelGmRemoteSettings&>(ZelGm::RemoteSettings()); }

// A handshake response as the provider receives it.
ZelGm::Parameters Response(const std::optional<std::string>& settingsText) {
  // Without a text the "settings" key is left out altogether, which is a different case from
  // settings that are present but unreadable.
  ZelGm::Parameters response;
  response.Set("ServerReturnCode", 0);
  response.Set("playerId", 77);
  if (settingsText) response.Set("settings", *settingsText);
  return response;
}

// Feeds the provider by hand, with no server or controller, so each test decides exactly what is
// stored, what is received and in which order.
class RemoteSettingsTest : public GmTest {
 protected:
  void StartOffline(const std::optional<std::string>& stored) {
    // Without a value the store is left as it is, which lets a test start from what an earlier run
    // saved.
    if (stored) engine::PlayerPrefs::SetString("settings", *stored);
    Provider().VelGmOnStatusChanged(Status::WaitingToConnectInternet);
    // Two frames make about 0.033 s, more than the 0.02 s step after which the provider reports.
    Frames(2);  // past the fixed step of the report
  }
  void Receive(const std::optional<std::string>& settingsText) {
    Provider().VelGmOnInitialized(Response(settingsText), ZelkorGM::ZelGmGameSettings{});
    Frames(2);
  }
};

// Three variables separate the three sources: a is both stored and received, b is just stored, and
// c is in neither, so it keeps its default of 3.
TEST_F(RemoteSettingsTest, ReceivedValuesBeatStoredValuesWhichBeatDefaults) {
  RemoteInt a("a", 1);
  RemoteInt b("b", 2);
  RemoteInt c("c", 3);
  int aUpdates = 0;
  a.ValueUpdated.Subscribe([&] { ++aUpdates; });
  EXPECT_EQ(a.Value, 1);

  StartOffline(R"({"a":10,"b":20})");
  EXPECT_EQ(a.Value, 10);
  EXPECT_EQ(b.Value, 20);
  EXPECT_EQ(c.Value, 3);
  EXPECT_TRUE(Logged("[RemoteVariable] : Key: 'c' does not exist in VelRemoteSettings."));

  Receive(R"({"a":100})");
  EXPECT_EQ(a.Value, 100);
  EXPECT_EQ(b.Value, 20);  // a variable keeps its last value when a report lacks its key
  // The provider itself now holds just the received set, so a direct read of b falls back to the
  // given 7 although the variable still shows 20.
  EXPECT_EQ(Provider().GetInt("b", 7), 7);
  // One update for the stored 10 and one for the received 100.
  EXPECT_EQ(aUpdates, 2);
  EXPECT_EQ(engine::PlayerPrefs::GetString("settings"), R"({"a":100})");

  // The next run starts offline with what the handshake brought.
  Restart();
  // A new variable starts again from its default, so the 100 can come just from the store.
  RemoteInt again("a", 1);
  StartOffline(std::nullopt);
  EXPECT_EQ(again.Value, 100);
}

TEST_F(RemoteSettingsTest, HandshakeWithoutSettingsAfterOfflineStartKeepsTheStoredOnes) {
  RemoteInt a("a", 1);
  std::vector<bool> reports;
  Provider().RemoteSettingsReceived.Subscribe([&](bool success) { reports.push_back(success); });
  StartOffline(R"({"a":10})");
  Receive(std::nullopt);
  EXPECT_EQ(a.Value, 10);
  // The handshake had nothing to add after a successful offline start, so it makes no second
  // report.
  EXPECT_EQ(reports, std::vector<bool>{true});
  EXPECT_EQ(engine::PlayerPrefs::GetString("settings"), R"({"a":10})");
}

TEST_F(RemoteSettingsTest, UnreadableReceivedSettingsDoNotReplaceStoredOnes) {
  RemoteInt a("a", 1);
  StartOffline(R"({"a":10})");
  // The list is cut off before its end and can't be parsed. The text must be checked before it is
  // saved, or it would overwrite the good settings for the next offline start.
  Receive("[1,2");
  EXPECT_TRUE(Logged("RemoteSettings can NOT be parsed!"));
  EXPECT_EQ(a.Value, 10);
  EXPECT_EQ(engine::PlayerPrefs::GetString("settings"), R"({"a":10})");
  EXPECT_EQ(Provider().GetInt("a", 1), 10);
}

// A failed offline report does not use up the later one: the handshake reports again, this time
// with success.
TEST_F(RemoteSettingsTest, OfflineStartAndLaterHandshakeReportTwice) {
  RemoteBool flag("flag", false);
  RemoteString title("title", "none");
  int flagUpdates = 0;
  int titleUpdates = 0;
  flag.ValueUpdated.Subscribe([&] { ++flagUpdates; });
  title.ValueUpdated.Subscribe([&] { ++titleUpdates; });
  std::vector<bool> reports;
  Provider().RemoteSettingsReceived.Subscribe([&](bool success) { reports.push_back(success); });

  StartOffline(std::nullopt);  // nothing stored
  Receive(R"({"flag":true})");
  EXPECT_EQ(reports, (std::vector<bool>{false, true}));
  EXPECT_TRUE(flag.Value);
  EXPECT_EQ(flagUpdates, 1);
  // The report has no "title" key, so that variable raises no event even though the report as a
  // whole succeeded.
  EXPECT_EQ(titleUpdates, 0);
  EXPECT_EQ(title.Value, "none");
}

TEST_F(RemoteSettingsTest, VariableCreatedAfterTheSettingsTakesTheValueAtOnce) {
  // No frame runs after this call, so the variables below take their values on construction and
  // not from the delayed report.
  Provider().VelGmOnInitialized(Response(R"({"flag":true,"rate":0.25})"), ZelkorGM::ZelGmGameSettings{});
  RemoteBool flag("flag", false);
  RemoteFloat rate("rate", 1.0F);
  EXPECT_TRUE(flag.Value);
  EXPECT_TRUE(flag.IsUpdated);
  EXPECT_FLOAT_EQ(rate.Value, 0.25F);
  EXPECT_EQ(std::string(rate), "0.25");
  // Booleans are written with a capital letter, unlike in the JSON they came from.
  EXPECT_EQ(flag.ToString(), "True");
}

// Received and initialized are separate states: the first holds at once, the second waits for game
// time.
TEST_F(RemoteSettingsTest, InitializedFollowsOneFixedStepOfGameTime) {
  bool initialized = false;
  Provider().DoAfterInitialized([&] { initialized = true; });
  Provider().VelGmOnInitialized(Response("{}"), ZelkorGM::ZelGmGameSettings{});
  EXPECT_TRUE(Provider().IsRemoteSettingsReceived);
  // With a time scale of 0 the ten frames advance no game time, so the step can't elapse. Back at
  // 1, three frames give 0.05 s.
  World().GetTime().SetTimeScale(0.0F);
  Frames(10);
  EXPECT_FALSE(initialized);
  World().GetTime().SetTimeScale(1.0F);
  Frames(3);
  EXPECT_TRUE(initialized);
  EXPECT_TRUE(Provider().IsInitialized);
}

struct ReadCase {
  friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }
  const char* name;
  // A function and not a value, because the table is built before the test body has given the
  // provider its settings.
  std::function<std::string()> read;
  // Kept as text so that one table can hold reads of different types.
  std::string expected;
};

class RemoteReadTest : public RemoteSettingsTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(RemoteReadTest, TypedReadsOfPresentAbsentAndMistypedValues) {
  // One set of settings serves all the cases. The key "missing" is left out on purpose for the
  // reads that expect a default.
  Receive(R"({"int":5,"intText":"12","abc":"abc","decimal":1.5,"yes":true,"yesText":"TRUE","list":[1,"2",true,"x",2.5,null],)"
          R"("obj":{"k":1},"number":5,"words":["x","y"]})");
  EXPECT_EQ(GetParam().read(), GetParam().expected);
}

std::string Text(int v) { return std::to_string(v); }
// This gives the shortest form, so 5.0F becomes 5 where std::to_string would write 5.000000.
std::string Text(float v) { return fmt::format("{}", v); }
std::string Text(bool v) { return v ? "true" : "false"; }
template <class T>
std::string Text(const std::vector<T>& values) {
  std::string out;
  for (const T& v : values) {
    // Strings have no Text() overload, so the other branch must be discarded at compile time for
    // them.
    if constexpr (std::is_same_v<T, std::string>) {
      out += v;
    } else {
      out += Text(v);
    }
    // Each element ends with a separator, so an empty list gives empty text and {1, 2} gives 1;2;
    out += ';';
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Reads, RemoteReadTest,
    ::testing::Values(
        ReadCase{"Int", [] { return Text(Provider().GetInt("int", 9)); }, "5"},
        ReadCase{"IntFromText", [] { return Text(Provider().GetInt("intText", 9)); }, "12"},
        ReadCase{"IntAbsentGivesDefault", [] { return Text(Provider().GetInt("missing", 9)); }, "9"},
        ReadCase{"IntUnparsableGivesZero", [] { return Text(Provider().GetInt("abc", 9)); }, "0"},
        ReadCase{"IntFromDecimalGivesZero", [] { return Text(Provider().GetInt("decimal", 9)); }, "0"},
        ReadCase{"Float", [] { return Text(Provider().GetFloat("decimal", 9.0F)); }, "1.5"},
        ReadCase{"FloatFromInt", [] { return Text(Provider().GetFloat("int", 9.0F)); }, "5"},
        ReadCase{"FloatUnparsableGivesZero", [] { return Text(Provider().GetFloat("abc", 9.0F)); }, "0"},
        ReadCase{"Bool", [] { return Text(Provider().GetBool("yes", false)); }, "true"},
        ReadCase{"BoolFromTextAnyCase", [] { return Text(Provider().GetBool("yesText", false)); }, "true"},
        ReadCase{"BoolUnparsableGivesFalse", [] { return Text(Provider().GetBool("abc", true)); }, "false"},
        ReadCase{"BoolAbsentGivesDefault", [] { return Text(Provider().GetBool("missing", true)); }, "true"},
        ReadCase{"StringOfNumber", [] { return Provider().GetString("number", "d"); }, "5"},
        ReadCase{"StringAbsentGivesDefault", [] { return Provider().GetString("missing", "d"); }, "d"},
        ReadCase{"ObjectPresent", [] { return Text(static_cast<int>(Provider().GetObject("obj", {}).Size())); }, "1"},
        ReadCase{"ObjectNotAMapGivesDefault",
                 [] { return Text(static_cast<int>(Provider().GetObject("int", {{"a", 1}, {"b", 2}}).Size())); }, "2"},
        ReadCase{"ArrayConvertsAndSkips", [] { return Text(Provider().GetArray<int>("list", {9})); }, "1;2;1;2;"},
        ReadCase{"ArrayOfStrings", [] { return Text(Provider().GetArray<std::string>("list", {"d"})); },
                 "1;2;True;x;2.5;"},
        ReadCase{"ArrayNotAListGivesDefault", [] { return Text(Provider().GetArray<int>("int", {9})); }, "9;"},
        ReadCase{"ArrayAbsentGivesDefault", [] { return Text(Provider().GetArray<float>("missing", {9.0F})); }, "9;"},
        ReadCase{"ArrayNothingConvertsGivesDefault", [] { return Text(Provider().GetArray<int>("words", {9})); },
                 "9;"}),
    [](const ::testing::TestParamInfo<ReadCase>& p) { return std::string(p.param.name); });

// The table checks just returned values; this test adds that the fallback to the default list
// leaves a message in the log.
TEST_F(RemoteSettingsTest, ListReadOfANonListValueLogs) {
  Receive(R"({"int":5})");
  EXPECT_EQ(Provider().GetArray<int>("int", {9}), std::vector<int>{9});
  EXPECT_TRUE(Logged("Incoming object is NOT list!!!!"));
}

}  // namespace
}  // namespace quendra::gmtest
