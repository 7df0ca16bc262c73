#pragma once
// The GM client's test fixture: a headless test world stepped by hand, a
// key-value store in a temporary folder, and the GM dev server started
// in-process on a free loopback port, whose certificate the client trusts
// through the CA-file setting. Every console line of the test is captured and
// checked for the secret key at teardown.
//
// Time: Frames()/Seconds() advance game and real time by exact steps (a 10 s
// retry costs no wall time). PumpUntil() waits for network I/O in wall time,
// in frames of zero length, so waiting for the server moves no clock.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TestWorld.h"
#include "engine/core/Log.h"
#include "engine/io/KeyValueStore.h"
#include "gm/GmSettings.h"
#include "gm/ZelGm.h"
#include "gmdev/DevServer.h"

namespace ZelkorGames {
class ZelGmController;
}

namespace quendra::gmtest {

/// The test game's credentials, known to the dev server.
inline constexpr std::int32_t kGameId = 4242;
inline constexpr const char* kSecretKey = "gm-test-secret-7c1e9a";

class GmTest : public ::testing::Test {
 public:
  /// The dev server's game: game settings, remote settings and an A/B test with one group.
  static gmdev::GameConfig Game();

 protected:
  void SetUp() override;
  void TearDown() override;

  /// Starts the dev server with game on port (0: a free one), replacing a running one; fails the
  /// test if it cannot.
  void StartServer(const gmdev::GameConfig& game = Game(), int port = 0);
  gmdev::DevServer& Server() { return *_server; }
  /// Client settings pointing at the dev server and trusting its certificate.
  ZelkorGM::GmSettings Settings() const;

  /// Puts the GM controller into the scene (its creation runs now, its start next frame).
  ZelkorGames::ZelGmController& CreateController(const ZelkorGM::GmSettings& settings);
  ZelkorGames::ZelGmController& CreateController() { return CreateController(Settings()); }
  /// Simulates a new process on the same device: a new world and fresh client state; the
  /// key-value store (the save data) stays.
  void Restart();

  /// Pins the OS reachability: online (local network) or offline.
  static void SetOnline(bool online);

  /// Runs n frames of 1/60 s.
  void Frames(int n) { _world->Frames(n); }
  /// Runs frames of 1/60 s until seconds of game and real time have passed.
  void Seconds(float seconds) { _world->Seconds(seconds); }
  /// Runs zero-length frames while waiting for network activity until done() holds or the
  /// wall-clock limit passes; returns done().
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));
  /// Pumps until the handshake routine has a response and is no longer waiting for one.
  bool PumpUntilStatusIsNot(ZelkorGM::ZelGm::InitializationStatus status);

  engine::World& World() { return _world->World(); }
  /// Every console line of the test so far.
  const engine::LogCapture& Log() const { return _log; }
  /// True when some captured line contains text.
  bool Logged(std::string_view text) const { return _log.Contains(text); }
  /// The statuses ZelGm went through, in order (recorded from SetUp and every Restart).
  const std::vector<ZelkorGM::ZelGm::InitializationStatus>& Statuses() const { return _statuses; }

 private:
  static void ResetClient();
  void SubscribeStatuses();
  void OpenWorld();

  engine::LogCapture _log;  // first: lives longer than everything that writes lines
  test::TempDir _dir;
  std::optional<engine::KeyValueStore> _store;
  std::unique_ptr<gmdev::DevServer> _server;
  std::unique_ptr<test::TestWorld> _world;
  std::vector<ZelkorGM::ZelGm::InitializationStatus> _statuses;
};

}  // namespace quendra::gmtest
