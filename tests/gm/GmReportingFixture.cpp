/*
 * Brings the GM client into a known state, online or offline, and waits for what it does next.
 * Progress is seeded in PlayerPrefs first, then connection or server is set up, and the controller
 * is created last because its creation begins the start-up. Waiting comes in two kinds: pumps wait
 * for the network, while FramesUntil() advances game time. The component accessors dereference
 * what the static ZelGm holds, so they may be called only once the client has created those
 * components.
 */
#include "GmReportingFixture.h"

#include <chrono>

#include "engine/io/PlayerPrefs.h"
#include "engine/net/WebRequestSystem.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmController.h"
#include "gm/ZelGmControllerBase.h"
#include "gm/ZelGmLiveTune.h"
#include "gm/ZelGmPlayerProgress.h"
#include "gm/ZelGmReporting.h"
#include "gm/ZelGmSessionReporting.h"

namespace quendra::gmtest {

using ZelkorGM::ZelGm;

void GmReportingTest::SeedProgress(int level, bool gameStartTracked) {
  engine::PlayerPrefs::SetInt(ZelkorGM::ZelGmPlayerProgress::GameStartKey, gameStartTracked ? 1 : 0);
  engine::PlayerPrefs::SetInt(ZelkorGM::ZelGmPlayerProgress::ProgressLevel, level);
}

ZelkorGames::ZelGmController& GmReportingTest::CreateControllerWith(const ZelkorGM::GameSettings& gameSettings) {
  engine::GameObject& object = World().GetScene().CreateGameObject("ZelGmController");
  return object.AddComponent<ZelkorGames::ZelGmController>(Settings(), gameSettings);
}

// A failed assertion leaves this helper but not the calling test, which runs on with the failure
// recorded.
void GmReportingTest::StartOnline(const gmdev::GameConfig& game, const ZelkorGM::GameSettings& gameSettings) {
  StartServer(game);
  CreateControllerWith(gameSettings);
  ASSERT_TRUE(PumpUntil([] { return ZelGm::IsInitialized(); })) << "the handshake did not succeed";
  // The controller reports its start-up one fixed step after the handshake.
  ASSERT_TRUE(FramesUntil([] { return ZelkorGM::ZelGmControllerBase::IsInitialized(); }));
}

void GmReportingTest::StartOffline(const ZelkorGM::GameSettings& gameSettings) {
  // Set before the controller exists, so that its very first attempt already finds no connection.
  SetOnline(false);
  CreateControllerWith(gameSettings);
  ASSERT_TRUE(FramesUntil([] { return ZelkorGM::ZelGmControllerBase::IsInitialized(); }));
  Frames(2);  // past the controller's first fixed step, so pause and focus are relayed
}

// StartOffline() starts no server, so the test must have started one before calling this.
void GmReportingTest::GoOnline() {
  SetOnline(true);
  Seconds(1.05F);  // the connectivity monitor polls once per second
  ASSERT_TRUE(PumpUntil([] { return ZelGm::IsInitialized(); })) << "the handshake did not succeed";
}

bool GmReportingTest::PumpUntilQuiet() {
  // One empty frame proves little, as a routine may send its next request a frame later. Pending
  // counts of 0, 0, 1, 0, 0, 0 give quiet values of 1, 2, 0, 1, 2, 3, and the wait ends there.
  constexpr int kQuietFrames = 3;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int quiet = 0;
  while (quiet < kQuietFrames) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    engine::WebRequestSystem& requests = ZelGm::WebRequests();
    if (requests.PendingCount() == 0) {
      ++quiet;
    } else {
      quiet = 0;
      requests.WaitForActivity(std::chrono::milliseconds(5));
    }
    // Stepped in both cases: the frame lets finished answers be handled and follow-up requests
    // start.
    World().Step(0.0F);
  }
  return true;
}

bool GmReportingTest::PumpUntilReceived(std::string_view endpoint, std::size_t count) {
  // Counts all requests on the server's record, including those from before this call.
  return PumpUntil([&] { return Server().Received(endpoint).size() >= count; });
}

bool GmReportingTest::PumpUntilHeld(std::string_view endpoint, std::size_t count) {
  return PumpUntil([&] { return Server().HeldCount(endpoint) >= count; });
}

bool GmReportingTest::FramesUntil(const std::function<bool()>& done, int maxFrames) {
  // The condition is tested before the first frame and again after the last, so it should have no
  // side effects.
  for (int i = 0; i < maxFrames && !done(); ++i) Frames(1);
  return done();
}

void GmReportingTest::RunFor(float seconds, float dt) { World().StepSeconds(seconds, dt); }

ZelkorGM::ZelGmPlayerProgress& GmReportingTest::Progress() { return *ZelGm::PlayerProgress(); }

ZelkorGM::ZelGmReporting& GmReportingTest::Reporting() { return *ZelGm::Reporting(); }

ZelkorGM::ZelGmSessionReporting& GmReportingTest::Session() { return ZelGm::Reporting()->SessionReporting(); }

ZelkorGM::ZelGmLiveTune& GmReportingTest::LiveTune() { return *ZelGm::LiveTune(); }

std::string GmReportingTest::Stored(std::string_view key) { return engine::PlayerPrefs::GetString(key, ""); }

void GmReportingTest::Fault(std::string_view endpoint, gmdev::FaultKind kind, int returnCode, int count, int delayMs,
                            int httpStatus) {
  // The fields of Fault are in another order than this function's parameters: the delay comes
  // before the return code and count.
  gmdev::Fault fault{kind, delayMs, returnCode, count};
  fault.httpStatus = httpStatus;
  ASSERT_TRUE(Server().SetFault(endpoint, fault));
}

std::size_t GmReportingTest::CountLogged(std::string_view text) const {
  std::size_t count = 0;
  for (const engine::LogCapture::Line& line : Log().Lines()) {
    // A line holding the text twice counts once, and an empty text matches each line.
    if (line.text.find(text) != std::string::npos) ++count;
  }
  return count;
}

}  // namespace quendra::gmtest
