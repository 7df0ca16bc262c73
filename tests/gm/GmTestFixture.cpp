/*
 * Builds and tears down the surroundings of each GM client test: clean static client state, a
 * fresh key-value store, a simulated world and, on request, a dev server. The client lives largely
 * in statics, so ResetClient() runs before a world opens and again after it closes. The store and
 * server outlive a world, which is how Restart() imitates a second launch. Tests start the server
 * first, because Settings() copies its URL and CA file, and then create the controller and drive
 * it with frames or pumps.
 */
#include "GmTestFixture.h"

#include <string>
#include <utility>

#include "engine/io/PlayerPrefs.h"
#include "engine/net/WebRequestSystem.h"
#include "gm/GameSettings.h"
#include "gm/GmClock.h"
#include "gm/ZelGmController.h"
#include "gm/ZelGmControllerBase.h"
#include "gm/ZelGmIDFAController.h"
#include "runtime/ZelLog.h"
#include "utils/DeviceUtility.h"
#include "utils/InternetConnectionController.h"

namespace quendra::gmtest {

using ZelkorGM::ZelGm;

void GmTest::SetUp() {
  ZelkorLog::ZelLog::IsDebugModeOn = true;
  // Clears the client's statics before anything is bound, so no state from an earlier test in the
  // same process leaks in.
  ResetClient();
  auto store = engine::KeyValueStore::Open(_dir / "prefs.sqlite3");
  ASSERT_TRUE(store) << store.ErrorMessage();
  _store.emplace(std::move(store).Value());
  // PlayerPrefs gets a pointer to the store held by this fixture, so TearDown() has to unbind it
  // before the store is destroyed.
  engine::PlayerPrefs::Bind(&*_store);
  SetOnline(true);
  OpenWorld();
}

void GmTest::TearDown() {
  // The world first: its routines own the requests in flight, which are cancelled with them.
  _world.reset();
  _server.reset();
  ResetClient();
  engine::PlayerPrefs::Bind(nullptr);
  _store.reset();
  // Checked last, so that lines written during the teardown are searched too. EXPECT reports each
  // offending line instead of stopping at the first.
  for (const engine::LogCapture::Line& line : _log.Lines()) {
    EXPECT_EQ(line.text.find(kSecretKey), std::string::npos) << "the secret key was logged: " << line.text;
  }
  ZelkorLog::ZelLog::IsDebugModeOn = false;
}

void GmTest::ResetClient() {
  ZelGm::Reset();
  ZelkorGM::ZelGmControllerBase::Reset();
  ZelkorGM::ZelGmIDFAController::Reset();
  ZelkorUtils::InternetConnectionController::Reset();
  ZelkorUtils::DeviceUtility::UseFacts(std::nullopt);
  ZelkorGM::GmClock::SetSource({});
}

void GmTest::OpenWorld() {
  _world = std::make_unique<test::TestWorld>();
  World().GetApplication().SetVersion("1.4");
  _statuses.clear();
  SubscribeStatuses();
}

// Has to be repeated for each world, because ResetClient() comes before it and clears the client's
// static state.
void GmTest::SubscribeStatuses() {
  ZelGm::StatusChanged.Subscribe([this](ZelGm::InitializationStatus status) { _statuses.push_back(status); });
}

// Server, store and captured log stay, so Logged() can still match a line from before the restart.
// References to the old controller are invalid afterwards.
void GmTest::Restart() {
  _world.reset();
  ResetClient();
  SetOnline(true);
  OpenWorld();
}

// This changes what the monitor will read. A running monitor notices at its next poll, up to a
// second later.
void GmTest::SetOnline(bool online) {
  ZelkorUtils::InternetConnectionController::ReachabilitySource().SetOverride(
      online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork : engine::NetworkReachability::NotReachable);
}

gmdev::GameConfig GmTest::Game() {
  gmdev::GameConfig game;
  game.id = kGameId;
  game.secretKey = kSecretKey;
  game.gameSettingsJson =
      R"({"trackProgress":true,"liveTuneEnabled":true,"minClientVersion":0.5,)"
      R"("appStoreId":"com.quendra.runner","adjustGiftEvent":"gift-token"})";
  game.remoteSettingsJson = R"({"idfaAuthorizationInterval":5,"speed":1.5,"title":"Hello"})";
  game.abTest = gmdev::AbTestConfig{7, {100}};
  return game;
}

void GmTest::StartServer(const gmdev::GameConfig& game, int port) {
  // The old server must be gone first, because the new one may ask for the same port and uses the
  // same data folder.
  _server.reset();
  gmdev::DevServerConfig config;
  config.dataDir = _dir / "server";
  config.port = port;
  config.logRequests = false;
  config.holdLimit = std::chrono::seconds(2);
  config.games.push_back(game);
  _server = std::make_unique<gmdev::DevServer>(std::move(config));
  const gmdev::Result<int> started = _server->Start();
  // A failed assertion leaves just this function; the calling test carries on with the failure
  // recorded.
  ASSERT_TRUE(started.HasValue()) << started.Error();
}

ZelkorGM::GmSettings GmTest::Settings() const {
  ZelkorGM::GmSettings settings;
  settings.trackerUrl = _server ? _server->BaseUrl() : "https://127.0.0.1:9/tracker";
  settings.gameId = kGameId;
  settings.secretKey = kSecretKey;
  if (_server) settings.caFile = _server->CaFile();
  return settings;
}

ZelkorGames::ZelGmController& GmTest::CreateController(const ZelkorGM::GmSettings& settings) {
  engine::GameObject& object = World().GetScene().CreateGameObject("ZelGmController");
  return object.AddComponent<ZelkorGames::ZelGmController>(settings, ZelkorGM::GameSettings{});
}

bool GmTest::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is tested before each frame, so one that already holds costs no frame and
  // succeeds even with a limit of zero.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    ZelGm::WebRequests().WaitForActivity(std::chrono::milliseconds(5));
    _world->Step(0.0F);
  }
  return true;
}

bool GmTest::PumpUntilStatusIsNot(ZelGm::InitializationStatus status) {
  return PumpUntil([status] { return ZelGm::Status() != status; });
}

}  // namespace quendra::gmtest
