#pragma once
// The fixture of the reporting tests (progress, sessions, account reports,
// live tuner): GmTest's world, store and dev server, plus the client started
// online or offline with chosen game settings, short accessors for the
// reporting components and a pump that waits until the client has no GM
// request in flight.
//
// Time moves only through Frames()/Seconds()/RunFor() (exact steps); the
// pumps run zero-length frames while waiting for the loopback server, so no
// timer of the client advances while a test waits for the network.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "GmTestFixture.h"
#include "gm/GameSettings.h"
#include "gmdev/Records.h"

namespace ZelkorGM {
class ZelGmLiveTune;
class ZelGmPlayerProgress;
class ZelGmReporting;
class ZelGmSessionReporting;
}  // namespace ZelkorGM

namespace quendra::gmtest {

class GmReportingTest : public GmTest {
 protected:
  /// Stores what an earlier run would have left: "GameStart" reported (or not) and the level the
  /// tracker continues from. Call before the controller is created.
  static void SeedProgress(int level, bool gameStartTracked = true);

  /// Puts the controller with the designer's gameSettings into the scene.
  ZelkorGames::ZelGmController& CreateControllerWith(const ZelkorGM::GameSettings& gameSettings);
  /// Starts the server with game, creates the controller and waits until the handshake has
  /// succeeded and the controller's start-up is complete.
  void StartOnline(const gmdev::GameConfig& game = Game(), const ZelkorGM::GameSettings& gameSettings = {});
  /// Creates the controller without a connection and runs past its first fixed step.
  void StartOffline(const ZelkorGM::GameSettings& gameSettings = {});
  /// Gives the client its connection back and waits for the handshake.
  void GoOnline();

  /// Runs zero-length frames until no GM request has been in flight for a few frames in a row
  /// (requests that routines start one frame later included); false after the wall-clock limit.
  bool PumpUntilQuiet();
  /// Pumps until the server has stored at least count requests to endpoint.
  bool PumpUntilReceived(std::string_view endpoint, std::size_t count);
  /// Pumps until the server holds count requests to endpoint (a FaultKind::Hold rule), so they
  /// stay in flight until the test calls Server().ReleaseHeld(endpoint).
  bool PumpUntilHeld(std::string_view endpoint, std::size_t count = 1);
  /// Runs frames of 1/60 s until done() holds, at most maxFrames; returns done().
  bool FramesUntil(const std::function<bool()>& done, int maxFrames = 30);
  /// Runs frames of dt seconds until seconds of game and real time have passed.
  void RunFor(float seconds, float dt);

  static ZelkorGM::ZelGmPlayerProgress& Progress();
  static ZelkorGM::ZelGmReporting& Reporting();
  static ZelkorGM::ZelGmSessionReporting& Session();
  static ZelkorGM::ZelGmLiveTune& LiveTune();

  /// The text stored under key ("" when absent).
  static std::string Stored(std::string_view key);
  /// The requests the server received for endpoint.
  std::vector<gmdev::ReceivedRequest> Requests(std::string_view endpoint) { return Server().Received(endpoint); }
  /// Installs a fault on endpoint (count 0: until cleared).
  void Fault(std::string_view endpoint, gmdev::FaultKind kind, int returnCode = -1, int count = 1, int delayMs = 0,
             int httpStatus = 200);
  /// Number of lines containing text.
  std::size_t CountLogged(std::string_view text) const;
};

}  // namespace quendra::gmtest
