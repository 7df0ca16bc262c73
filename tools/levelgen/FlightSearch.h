#pragma once
// The searching bot's per-flight search, in forked processes. At each launch
// (a flight's decision point) the run stands for every timing of
// LevelBot::SearchTimings(). It plays the flight with the lowest of them
// (the diver's first); the moment another timing would press differently, it
// forks, and the copy goes on with the timings that part from it there, the
// same way. Each copy plays to the next launch (or the end of its run) and
// reports how it stands there; the one that stands best goes on as the run,
// the others end. So the flights before a launch are played once for every
// timing, and the search is the same whatever else runs beside it.
//
// Run() returns in one process only, the one whose run was best: the others
// end inside it (_exit). Call it in a process of its own that writes its
// result and ends (levelgen's workers do); make that process's parent a
// child subreaper to reap the copies. POSIX only.

#include <cstdint>
#include <vector>

#include "game/level/LevelBot.h"

namespace levelgen {

class FlightSearch {
 public:
  explicit FlightSearch(engine::World& world);
  FlightSearch(const FlightSearch&) = delete;
  FlightSearch& operator=(const FlightSearch&) = delete;

  /// Plays the level (already initialised) with the timings chosen per flight; FlightTimings says which.
  CpiTemplate::Game::Scripts::BotResult Run(CpiTemplate::Game::Scripts::QuendraLevelBehaviour& level, float maxSeconds);

  /// How a copy stands at the end of its part of a flight, for the choice between copies.
  struct Standing {
    std::uint32_t Group = 0;  // the timings it played (a bit each)
    std::int32_t Ended = 0;   // 0 still running, 1 finished, 2 failed, 3 ran out of time
    std::int32_t Multiplier = 0;
    std::int32_t Logs = 0;
    float JumpSpeed = 0.0F;
    float LaunchSpeed = 0.0F;
    float Seconds = 0.0F;
    float Progress = 0.0F;
    std::int32_t Waits = 1;  // whether the copy waits for the choice (one that could not start does not)
  };
  /// Whether `a` stands strictly better than `b`: finished by multiplier above still running (by logs, then
  /// launch speed, then speed at the jump point, each to a tenth of a unit a second, then the earlier time) above
  /// failed (by progress) above out of time.
  static bool Better(const Standing& a, const Standing& b);

 private:
  void OnLaunch(const CpiTemplate::Game::Scripts::FlightStart& at);
  bool Holds(const CpiTemplate::Game::Scripts::StackController& stack, float flying);
  /// Ends this copy's part of the open flight: reports, waits for the choice, and goes on as the run or ends.
  void Conclude(Standing own);
  void CloseFlight();

  engine::World& _world;
  std::uint32_t _group = 0;  // the timings this copy plays in the open flight; 0 without one
  bool _root = false;        // the copy that was the run at the flight's launch: it chooses
  int _reportRead = -1;
  int _reportWrite = -1;
  int _choiceRead = -1;
  int _choiceWrite = -1;
  int _doneWrite = -1;  // tells the copy this one was forked from that it has reported
  std::vector<int> _chosen;
};

}  // namespace levelgen
