// Start-up of the GM client against the dev server: online, offline, retries and trust.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "GmTestFixture.h"
#include "engine/io/PlayerPrefs.h"
#include "gm/GmClock.h"
#include "gm/RemoteSettings/RemoteInt.h"
#include "gm/RemoteSettings/ZelRemoteSettingsProvider.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmConfig.h"
#include "gm/ZelGmController.h"
#include "gm/ZelGmControllerBase.h"
#include "gm/ZelGmLiveTune.h"

namespace quendra::gmtest {
namespace {

using ZelkorGM::ZelGm;
using ZelkorGM::ZelGmControllerBase;
using Status = ZelGm::InitializationStatus;
using ZelkorGM::RemoteSettings::RemoteInt;

// Tells that the handshake succeeded. The controller reports readiness to the game separately,
// through ZelGmControllerBase::IsInitialized(), which can come later or, offline, without any
// handshake.
bool GmInitialized() { return ZelGm::IsInitialized(); }

// 2024-01-01 00:00:00 UTC in Unix milliseconds.
constexpr std::int64_t kNewYear2024Ms = 1'704'067'200'000;
constexpr std::int64_t kDayMs = 86'400'000;

// Holds the device clock at one instant. The client judges the server's time against this clock,
// so tests on server time pin it before creating the controller.
void PinDeviceClock() {
  ZelkorGM::GmClock::SetSource([] { return ZelkorUtils::DateTime{std::chrono::milliseconds{kNewYear2024Ms}}; });
}

TEST_F(GmTest, FirstStartOnlineTakesPlayerAssignmentSettingsAndServerTime) {
  StartServer();
  PinDeviceClock();
  Server().SetServerTime(kNewYear2024Ms + kDayMs);  // a day ahead of the device: the most that is believed
  // Created before the client starts with a default of 3, while the server's settings hold 5, so
  // the value shows which source won.
  RemoteInt interval("idfaAuthorizationInterval", 3);
  bool sawInitializedWhileStarting = false;
  ZelGm::Initialized.Subscribe([&](const ZelGm::Parameters& parameters, const ZelkorGM::ZelGmGameSettings&) {
    // The event comes while the status is still Initializing although IsInitialized() is already
    // true, so a listener must not wait for the Initialized status here.
    sawInitializedWhileStarting = ZelGm::IsInitialized() && ZelGm::Status() == Status::Initializing &&
                                  parameters.Contains("playerId");
  });

  CreateController();
  ASSERT_TRUE(PumpUntil(GmInitialized));

  const auto players = Server().Players();
  ASSERT_EQ(players.size(), 1U);
  EXPECT_EQ(ZelGm::PlayerId(), players.front().playerId);
  EXPECT_EQ(ZelGm::Config()->AbTestId, 7);
  EXPECT_EQ(ZelGm::Config()->AbTestGroup, 1);
  const ZelkorGM::ZelGmGameSettings& settings = ZelGm::GameSettings();
  EXPECT_TRUE(settings.TrackProgress());
  EXPECT_TRUE(settings.LiveTuneEnabled());
  EXPECT_FALSE(settings.LegacyMarketingEnabled());
  EXPECT_FLOAT_EQ(settings.MinClientVersion(), 0.5F);
  EXPECT_EQ(settings.AppStoreId().value_or(""), "com.quendra.runner");
  EXPECT_EQ(settings.AdjustGiftEventToken().value_or(""), "gift-token");
  EXPECT_EQ(ZelGm::ServerTime(), ZelkorUtils::DateTime{std::chrono::milliseconds{kNewYear2024Ms + kDayMs}});
  // The difference is device time minus server time in seconds: the device is one day behind,
  // hence -86400.
  EXPECT_TRUE(Logged("Server Time is set to 01/02/2024 00:00:00 Time Difference is -86400"));
  EXPECT_TRUE(sawInitializedWhileStarting);
  // The whole history is compared, so a passing failure or retry on the way would be noticed.
  EXPECT_EQ(Statuses(), (std::vector<Status>{Status::Initializing, Status::Initialized}));

  // Remote settings are taken over at once and kept for later offline starts.
  EXPECT_EQ(interval.Value, 5);
  EXPECT_TRUE(interval.IsUpdated);
  // The JSON is stored exactly as the server sent it, not written anew from parsed values.
  EXPECT_EQ(engine::PlayerPrefs::GetString("settings"), Game().remoteSettingsJson.value());

  // The game is told one fixed physics step (0.02 s) later, not in the frame of the answer.
  EXPECT_FALSE(ZelGmControllerBase::IsInitialized());
  // One frame lasts 1/60 s, about 0.017 s, which is short of the 0.02 s step. Two more make 0.05
  // s, so the step has run by then.
  Frames(1);
  EXPECT_FALSE(ZelGmControllerBase::IsInitialized());
  Frames(2);
  EXPECT_TRUE(ZelGmControllerBase::IsInitialized());
  EXPECT_TRUE(Logged("[ZelGmIDFAController] : Request Authorization is ONLY avaliable in iOS"));
  EXPECT_TRUE(Logged("MinClientVersion: 0.5"));

  // What the handshake sent, in order, as a plain URL-encoded form.
  const auto requests = Server().Received("initialize");
  ASSERT_EQ(requests.size(), 1U);
  const gmdev::ReceivedRequest& sent = requests.front();
  // The names are compared as a sequence, so a reordered, added or dropped field fails here.
  EXPECT_EQ(sent.FieldNames(),
            (std::vector<std::string>{"clientApiVersion", "secretKey", "gameId", "platform", "environment", "deviceId",
                                      "userAge", "lang", "deviceModel", "deviceOs", "clientVersion"}));
  EXPECT_TRUE(sent.authenticated);
  EXPECT_EQ(sent.Field("clientApiVersion"), "1.2");
  EXPECT_EQ(sent.Field("gameId"), std::to_string(kGameId));
  EXPECT_EQ(sent.Field("platform"), "0");
  EXPECT_EQ(sent.Field("environment"), "3");
  EXPECT_EQ(sent.Field("userAge"), "0");
  EXPECT_EQ(sent.Field("clientVersion"), "1.4");
  EXPECT_EQ(sent.Field("deviceId"), ZelGm::Config()->DeviceId);
  EXPECT_EQ(sent.contentType, "application/x-www-form-urlencoded");
  // The body goes out in one piece with a known length, and the client does not wait for a 100
  // Continue before sending it.
  EXPECT_FALSE(sent.chunked);
  EXPECT_FALSE(sent.expectContinue);
}

TEST_F(GmTest, OfflineStartUsesStoredSettingsAndHandshakesOnceReachable) {
  StartServer();
  // This first run is there to fill the store with the server's settings; the extra frames take it
  // past the controller's own start-up.
  CreateController();
  ASSERT_TRUE(PumpUntil(GmInitialized));
  Frames(3);

  // Begins a second launch that keeps the stored preferences, which is where the value 5 below
  // comes from.
  Restart();
  // Drops the first run's handshake from the record, so the counts below belong to the second
  // launch.
  Server().ClearRecords();
  SetOnline(false);
  std::vector<bool> reports;
  // Subscribed after the restart and before the controller is created, so the list holds the
  // reports of this launch from the first one on.
  ZelGm::RemoteSettings().RemoteSettingsReceived.Subscribe([&](bool success) { reports.push_back(success); });
  RemoteInt interval("idfaAuthorizationInterval", 3);
  CreateController();
  Frames(4);

  // The game proceeds with the settings of the last run.
  EXPECT_EQ(ZelGm::Status(), Status::WaitingToConnectInternet);
  EXPECT_TRUE(ZelGmControllerBase::IsInitialized());
  EXPECT_FALSE(ZelGm::IsInitialized());
  EXPECT_EQ(interval.Value, 5);
  // Stored settings count as received, so an offline start reports success.
  EXPECT_EQ(reports, std::vector<bool>{true});

  // Nothing is sent while offline, however long it lasts.
  Seconds(60.0F);
  EXPECT_TRUE(Server().Received("initialize").empty());

  SetOnline(true);
  Seconds(1.1F);  // the monitor polls once per second
  ASSERT_TRUE(PumpUntil(GmInitialized));
  // Sixty seconds of waiting have piled up no attempts: the return of the connection leads to a
  // single handshake.
  EXPECT_EQ(Server().Received("initialize").size(), 1U);
  // Being offline is a state of its own and not a failure, so Failed does not appear in the
  // history.
  EXPECT_EQ(Statuses(), (std::vector<Status>{Status::WaitingToConnectInternet, Status::Initializing,
                                             Status::Initialized}));
  // The second report comes from the server's answer after reconnecting.
  EXPECT_EQ(reports, (std::vector<bool>{true, true}));
}

TEST_F(GmTest, OfflineStartWithNothingStoredStartsTheGameWithDefaults) {
  // No server is started and no earlier run has stored settings, so the defaults in the code are
  // all the game has.
  SetOnline(false);
  std::vector<bool> initialized;
  ZelGm::RemoteSettings().Initialized.Subscribe([&](bool success) { initialized.push_back(success); });
  RemoteInt interval("idfaAuthorizationInterval", 3);
  auto& controller = CreateController();
  Frames(4);

  EXPECT_TRUE(ZelGmControllerBase::IsInitialized());
  // The provider still finishes its start, but with false, which lets the game go on instead of
  // waiting for settings.
  EXPECT_EQ(initialized, std::vector<bool>{false});
  EXPECT_FALSE(ZelGm::RemoteSettings().IsRemoteSettingsReceived);
  EXPECT_EQ(interval.Value, 3);
  // A default left in place does not count as an update.
  EXPECT_FALSE(interval.IsUpdated);
  EXPECT_FALSE(Logged("does not exist in VelRemoteSettings"));
  EXPECT_EQ(ZelGm::RemoteSettings().GetInt("idfaAuthorizationInterval", 3), 3);
  EXPECT_TRUE(Logged("[ZelRemoteSettingsProvider] : VelRemoteSettings did NOT received!"));
  // The answer is empty, neither yes nor no, because the client has had no handshake to base it
  // on; the log line below says so.
  EXPECT_FALSE(controller.IsUpdateRequired().has_value());
  EXPECT_TRUE(Logged("Zelkor GM is not initialized yet!"));
}

TEST_F(GmTest, SecondInitializeAfterSuccessChangesNothing) {
  StartServer();
  CreateController();
  ASSERT_TRUE(PumpUntil(GmInitialized));
  // Kept as an address: the second call passes an equal id and key, so only the object's identity
  // can show whether the config was replaced.
  const ZelkorGM::ZelGmConfig* config = ZelGm::Config();
  const std::int64_t playerId = ZelGm::PlayerId();

  ZelGm::Initialize(std::make_unique<ZelkorGM::ZelGmConfig>(kGameId, kSecretKey));
  // Gives a wrongly started second handshake time to go out before the requests are counted.
  Frames(3);
  EXPECT_TRUE(Logged("[ZelGm] [Initialize]: Already initialized!"));
  EXPECT_EQ(ZelGm::Config(), config);
  EXPECT_EQ(ZelGm::PlayerId(), playerId);
  EXPECT_EQ(Server().Received("initialize").size(), 1U);
}

TEST_F(GmTest, ZeroGameIdStopsTheStartWithAnError) {
  StartServer();
  ZelkorGM::GmSettings settings = Settings();
  settings.gameId = 0;
  CreateController(settings);
  Frames(3);
  EXPECT_TRUE(Logged("Please change default gameId to a valid value!"));
  // The id is checked before anything else happens: the status never leaves NotStarted and no
  // request is sent.
  EXPECT_EQ(ZelGm::Status(), Status::NotStarted);
  EXPECT_TRUE(Server().Received("initialize").empty());
}

// ---- retries ----

struct RetryCase {
  // GoogleTest finds this function and prints the case's name in messages instead of the raw bytes
  // of the struct.
  friend void PrintTo(const RetryCase& c, std::ostream* out) { *out << c.name; }
  // Also used as the suffix of the test name, so it must be unique in the table and made of
  // letters, digits and underscores.
  const char* name;
  /// Breaks the service (or the client's credentials) before the first attempt.
  std::function<void(GmTest&, gmdev::DevServer&, ZelkorGM::GmSettings&)> breakIt;
  /// Repairs it before the attempt that must succeed.
  std::function<void(GmTest&, gmdev::DevServer&, int port)> repair;
  /// Part of the failure log line.
  const char* logged;
};

class GmRetryTest : public GmTest, public ::testing::WithParamInterface<RetryCase> {
 public:
  // The case table reaches the fixture's protected helper through here.
  static void RestartServer(GmTest& test, const gmdev::GameConfig& game, int port) {
    // The cast holds because the test passes itself, a GmRetryTest. C++ permits access to the
    // protected StartServer() from here only through that type, not through a plain GmTest.
    static_cast<GmRetryTest&>(test).StartServer(game, port);
  }
};

void Fault(gmdev::DevServer& server, gmdev::FaultKind kind, int returnCode = -1, int delayMs = 0,
           int httpStatus = 200) {
  // The count of 0 keeps the fault in place until it is cleared, since both the first and the
  // second attempt must fail.
  ASSERT_TRUE(server.SetFault("initialize", gmdev::Fault{kind, delayMs, returnCode, 0, httpStatus}));
}

// The cases fail at different layers. Without a complete HTTP answer the log shows responseCode 0,
// an HTTP error shows its status, and a refusal inside a 200 answer shows the ServerReturnCode. A
// handshake needs both parts to be good: ZeroCodeWithHttp500 has the code 0 but still fails. An
// unreadable body is logged as code -1.
const RetryCase kRetryCases[] = {
    {"Http500", [](GmTest&, gmdev::DevServer& s, ZelkorGM::GmSettings&) { Fault(s, gmdev::FaultKind::Http500); },
     [](GmTest&, gmdev::DevServer& s, int) { s.ClearFaults(); }, "responseCode: 500"},
    {"MalformedBody",
     [](GmTest&, gmdev::DevServer& s, ZelkorGM::GmSettings&) { Fault(s, gmdev::FaultKind::MalformedBody); },
     [](GmTest&, gmdev::DevServer& s, int) { s.ClearFaults(); }, "Server Error! ServerReturnCode: -1"},
    {"ReturnCodeMinusOne",
     [](GmTest&, gmdev::DevServer& s, ZelkorGM::GmSettings&) { Fault(s, gmdev::FaultKind::ReturnCode, -1); },
     [](GmTest&, gmdev::DevServer& s, int) { s.ClearFaults(); },
     "Server Error! ServerReturnCode: -1 result[\"ServerReturnCode\"] = -1"},
    {"ReturnCodeFive",
     [](GmTest&, gmdev::DevServer& s, ZelkorGM::GmSettings&) { Fault(s, gmdev::FaultKind::ReturnCode, 5); },
     [](GmTest&, gmdev::DevServer& s, int) { s.ClearFaults(); },
     "Server Error! ServerReturnCode: 5 result[\"ServerReturnCode\"] = 5"},
    // A 200 status line whose body is cut off or stalls is no answer at all.
    {"CutBody", [](GmTest&, gmdev::DevServer& s, ZelkorGM::GmSettings&) { Fault(s, gmdev::FaultKind::CutBody); },
     [](GmTest&, gmdev::DevServer& s, int) { s.ClearFaults(); }, "Initialization FAILED!\nresponseCode: 0\nerror: "},
    {"StalledBody",
     [](GmTest&, gmdev::DevServer& s, ZelkorGM::GmSettings&) { Fault(s, gmdev::FaultKind::StalledBody); },
     [](GmTest&, gmdev::DevServer& s, int) { s.ClearFaults(); }, "Initialization FAILED!\nresponseCode: 0\nerror: "},
    {"ZeroCodeWithHttp500",
     [](GmTest&, gmdev::DevServer& s, ZelkorGM::GmSettings&) { Fault(s, gmdev::FaultKind::ReturnCode, 0, 0, 500); },
     [](GmTest&, gmdev::DevServer& s, int) { s.ClearFaults(); }, "Initialization FAILED!\nresponseCode: 500"},
    {"NullCode", [](GmTest&, gmdev::DevServer& s, ZelkorGM::GmSettings&) { Fault(s, gmdev::FaultKind::NullCode); },
     [](GmTest&, gmdev::DevServer& s, int) { s.ClearFaults(); },
     "the GM service refused the handshake: ServerReturnCode null"},
    {"NoAnswer",
     [](GmTest&, gmdev::DevServer& s, ZelkorGM::GmSettings&) { Fault(s, gmdev::FaultKind::NoAnswer, -1, 50); },
     [](GmTest&, gmdev::DevServer& s, int) { s.ClearFaults(); }, "responseCode: 503"},
    {"WrongSecretKey",
     [](GmTest&, gmdev::DevServer&, ZelkorGM::GmSettings& settings) { settings.secretKey = "not-the-key"; },
     [](GmTest&, gmdev::DevServer& s, int) {
       // Repaired on the server's side, because the running client keeps the key it was started
       // with: the game is changed to accept that key.
       gmdev::GameConfig game = GmTest::Game();
       game.secretKey = "not-the-key";
       s.UpsertGame(game);
     },
     // The request layer logs a plain 200; the refusal is named beside it.
     "POST /tracker/initialize: the GM service refused the handshake: ServerReturnCode 3"},
    {"ServerDown", [](GmTest&, gmdev::DevServer& s, ZelkorGM::GmSettings&) { s.Stop(); },
     [](GmTest& test, gmdev::DevServer&, int port) { GmRetryTest::RestartServer(test, GmTest::Game(), port); },
     "Initialization FAILED!\nresponseCode: 0\nerror: "},
};

// Runs three attempts: the first two meet the fault, then the repair is made and the third
// succeeds. Each wait is cut close to the 10 s interval to show that a retry comes neither early
// nor late.
TEST_P(GmRetryTest, FailedHandshakeIsRetriedEveryTenSecondsUntilItSucceeds) {
  const RetryCase& c = GetParam();
  StartServer();
  // Remembered for the case that stops the server: it must come back on the same port, as the
  // client goes on calling the address it was given.
  const int port = Server().Port();
  ZelkorGM::GmSettings settings = Settings();
  // Must come before the controller is created, since a case may change the settings and the very
  // first handshake has to meet the fault.
  c.breakIt(*this, Server(), settings);
  CreateController(settings);
  Frames(1);
  // The pump runs frames of zero length, so waiting for the answer uses up none of the retry
  // interval.
  ASSERT_TRUE(PumpUntil([] { return ZelGm::Status() == Status::Failed; }));
  EXPECT_TRUE(Logged("Initialization FAILED!\nresponseCode: "));
  EXPECT_TRUE(Logged(c.logged)) << c.logged;
  // The game is not kept waiting: the remote settings go offline at the failure.
  Frames(3);
  EXPECT_TRUE(ZelGmControllerBase::IsInitialized());

  // Nothing happens before the 10 s are over; then the second attempt runs and fails again.
  const std::size_t firstCount = Server().Received("initialize").size();
  // The three frames above took 0.05 s, so this ends at 9.95 s, just short of the retry; the 0.2 s
  // that follow reach 10.15 s and set it off.
  Seconds(9.9F);
  EXPECT_EQ(ZelGm::Status(), Status::Failed);
  EXPECT_EQ(Server().Received("initialize").size(), firstCount);
  Seconds(0.2F);
  ASSERT_TRUE(PumpUntil([] { return ZelGm::Status() == Status::Failed; }));
  // The second failure passes through RetryingToSolveConnectionProblems before Failed, while the
  // first goes to Failed directly.
  EXPECT_EQ(Statuses(), (std::vector<Status>{Status::Initializing, Status::Failed, Status::Initializing,
                                             Status::RetryingToSolveConnectionProblems, Status::Failed}));
  // With the server down the second attempt leaves no trace there, and the status history alone
  // proves that it ran.
  if (Server().IsRunning()) {
    EXPECT_EQ(Server().Received("initialize").size(), firstCount + 1);
  }

  c.repair(*this, Server(), port);
  // The interval starts again at the second failure, so a full 10 s must pass once more.
  Seconds(10.1F);
  ASSERT_TRUE(PumpUntil(GmInitialized));
  EXPECT_EQ(ZelGm::Status(), Status::Initialized);
  EXPECT_EQ(Statuses().back(), Status::Initialized);
}

// Builds readable test names from the case names instead of the default running numbers.
INSTANTIATE_TEST_SUITE_P(Faults, GmRetryTest, ::testing::ValuesIn(kRetryCases),
                         [](const ::testing::TestParamInfo<RetryCase>& p) { return std::string(p.param.name); });

// An implausible server clock is not taken: the device clock serves, so the times derived from it
// neither repeat on every launch (negative) nor overflow (huge).
TEST_F(GmTest, ImplausibleServerTimeLeavesTheDeviceClockInCharge) {
  struct Case {
    const char* name;
    std::int64_t serverTimeMs;
  };
  // Each value breaks the check in its own way: before the epoch, the largest 64-bit number, one
  // day beyond the lead of a day that the first test sees accepted, and decades behind the device.
  const Case cases[] = {
      {"negative", -kDayMs},
      {"huge", std::numeric_limits<std::int64_t>::max()},
      {"two days ahead", kNewYear2024Ms + 2 * kDayMs},
      {"one day after the epoch", kDayMs},
  };
  StartServer();
  PinDeviceClock();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the controller is created, because the client takes the time from the handshake's
    // answer.
    Server().SetServerTime(c.serverTimeMs);
    CreateController();
    ASSERT_TRUE(PumpUntil(GmInitialized));
    // The message carries the rejected number, so a pass cannot be satisfied by the line of
    // another case.
    EXPECT_TRUE(Logged("GM handshake: serverTime " + std::to_string(c.serverTimeMs) + " is implausible"));
    EXPECT_FALSE(Logged("Server Time is set to"));
    // The device clock is pinned, so the fallback can be compared exactly: no offset from the
    // rejected time may have been added.
    EXPECT_EQ(ZelGm::ServerTimeNow(), ZelkorUtils::DateTime{std::chrono::milliseconds{kNewYear2024Ms}});
    // Each case needs a launch of its own, as a client that is already initialized ignores a
    // second start.
    Restart();
    // Pinned again so that the next case is judged against the same instant.
    PinDeviceClock();
  }
}

// ---- trust ----

struct TrustCase {
  friend void PrintTo(const TrustCase& c, std::ostream* out) { *out << c.name; }
  const char* name;
  bool useForeignCertificate;  // false: no CA file, so the system's trust store is used
};

class GmTrustTest : public GmTest, public ::testing::WithParamInterface<TrustCase> {};

TEST_P(GmTrustTest, ServerCertificateTheClientDoesNotTrustIsRejected) {
  StartServer();
  ZelkorGM::GmSettings settings = Settings();
  // An empty path selects the system's trust store, which does not know the dev server's
  // self-signed certificate.
  settings.caFile.clear();
  // Declared outside the branch because the certificate file in it must still exist when the
  // client starts below.
  test::TempDir otherDir;
  if (GetParam().useForeignCertificate) {
    // Another server's self-signed certificate: valid and for the right address, but not this server's.
    gmdev::DevServerConfig config;
    // A directory of its own keeps this server from sharing the first one's certificate.
    config.dataDir = otherDir.Path();
    config.logRequests = false;
    config.games.push_back(Game());
    gmdev::DevServer other(config);
    // This server runs just long enough to have its certificate; no client ever connects to it.
    ASSERT_TRUE(other.Start().HasValue());
    other.Stop();
    settings.caFile = other.CaFile();
  }
  CreateController(settings);
  Frames(1);
  ASSERT_TRUE(PumpUntil([] { return ZelGm::Status() == Status::Failed; }));
  // The code is 0, as with a server that is down, because no HTTP answer was ever received.
  EXPECT_TRUE(Logged("Initialization FAILED!\nresponseCode: 0"));
  EXPECT_FALSE(ZelGm::IsInitialized());
  // The TLS handshake failed: no request reached the service, so the key never left the client.
  EXPECT_TRUE(Server().Received().empty());
}

INSTANTIATE_TEST_SUITE_P(Certificates, GmTrustTest,
                         ::testing::Values(TrustCase{"SystemTrustStore", false}, TrustCase{"ForeignCertificate", true}),
                         [](const ::testing::TestParamInfo<TrustCase>& p) { return std::string(p.param.name); });

// ---- answers the success path cannot use ----

TEST_F(GmTest, HandshakeWithoutRemoteSettingsStillStartsTheGame) {
  gmdev::GameConfig game = Game();
  // The optional is emptied, so the handshake itself succeeds but brings no remote settings.
  game.remoteSettingsJson.reset();
  StartServer(game);
  std::vector<bool> initialized;
  ZelGm::RemoteSettings().Initialized.Subscribe([&](bool success) { initialized.push_back(success); });
  CreateController();
  ASSERT_TRUE(PumpUntil(GmInitialized));
  Frames(3);
  EXPECT_TRUE(ZelGmControllerBase::IsInitialized());
  // The same report as an offline start with nothing stored: false, yet the game starts with its
  // defaults.
  EXPECT_EQ(initialized, std::vector<bool>{false});
}

TEST_F(GmTest, UnreadableGameSettingsCountAsAFailedHandshake) {
  gmdev::GameConfig game = Game();
  // The request itself goes through; the failure lies in the content, which the client must read
  // before it may call itself initialized.
  game.gameSettingsJson = "not json";
  StartServer(game);
  CreateController();
  Frames(1);
  ASSERT_TRUE(PumpUntil([] { return ZelGm::Status() == Status::Failed; }));
  EXPECT_FALSE(ZelGm::IsInitialized());
  EXPECT_TRUE(Logged("Initialization response has no readable gameSettings!"));

  // Replaces the broken entry while the client waits. The usual 10 s retry then picks up the
  // readable settings, with no restart needed.
  Server().UpsertGame(Game());
  Seconds(10.1F);
  ASSERT_TRUE(PumpUntil(GmInitialized));
}

}  // namespace
}  // namespace quendra::gmtest
