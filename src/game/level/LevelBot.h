#pragma once
// A headless player for level checks: starts the run and, in the air, holds
// the screen the way its style says. It reports whether the level reached its
// finish, with which multiplier, and a short log of what happened on the way
// (launches, landings, gates, the finish) to explain a failed run.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace CpiTemplate::Game::Scripts {

class QuendraLevelBehaviour;
class StackController;

/// How the bot plays.
enum class BotStyle {
  /// Dives from each launch while track lies ahead, to land early on the downhill, and releases at once
  /// when none is: the fast line. It lets a flight fly on when, unheld, it would come down on a booster.
  Diver,
  /// Taps once to start and never holds: slow, long glides.
  Idle,
  /// A first-time player: waits a moment after a launch before diving, dives only a short way
  /// (lets go well above the track) and never dives in the last part of a flight.
  Novice,
  /// Plays the diver's rule with a hold and release timing (DiveTiming) chosen per flight: alone it plays one
  /// timing every flight; with a FlightSearch it asks the search at each launch and in the air.
  Searching,
};

/// The style's name as the tools print it ("diver", "idle", "novice", "searching").
const char* BotStyleName(BotStyle style);

/// When a diving player holds in a flight: from HoldAfter seconds after the launch, while the point LookAhead
/// seconds ahead has track below it, until the stack is ReleaseAbove units above the track (0: until it
/// lands). A flight that, unheld, would come down on a booster is never held.
struct DiveTiming {
  float HoldAfter = 0.0F;
  float LookAhead = 0.6F;
  float ReleaseAbove = 0.0F;
};

struct BotResult {
  bool Finished = false;
  bool Failed = false;
  int Multiplier = 0;
  /// Game time from the first touch to the end of the run.
  float Seconds = 0.0F;
  /// Speed of the stack when it reached the finish jump (before the launch clamps it).
  float FinishJumpSpeed = 0.0F;
  /// Zone the rider reached (1 is the first), 0 without one.
  int Zone = 0;
  int LogsAtEnd = 0;
  /// Booster paths ridden to their end.
  int BoostersRidden = 0;
  /// Longest time in the air, in seconds.
  float LongestFlight = 0.0F;
  /// Whether the screen was held at any time in the air.
  bool EverHeld = false;
  /// Farthest the leading log got along z.
  float Progress = 0.0F;
  /// For a failed run: whether what ended it (the gap, the gate column) was in the follow camera's view at
  /// least a second before the stack reached it, and what that was.
  bool FairFailure = true;
  std::string FailureCause;
  /// For the searching bot: the timing each flight was played with, as an index into SearchTimings().
  std::vector<int> FlightTimings;
  std::string Reason;
  /// What happened, one line an event: "12.3s z 1450 launch 142 u/s", "logs 12 -> 5 at height 3.1".
  std::vector<std::string> Events;
};

/// A run at a flight's launch, where a searching player picks the flight's timing.
struct FlightStart {
  /// 0 is the run's first flight.
  int Flight = 0;
  /// Game time since the first touch.
  float Seconds = 0.0F;
  int Logs = 0;
  /// Speed on the track at the last jump point, and of the launch (what the jump point kept of it).
  float JumpSpeed = 0.0F;
  float LaunchSpeed = 0.0F;
  /// Farthest the leading log got along z.
  float Progress = 0.0F;
  /// The finish flight: it is glided whatever the timing.
  bool FinishJump = false;
};

/// How a searching run is steered: it hears of every launch, and asks whether to hold in each frame of a flight.
struct FlightSearch {
  std::function<void(const FlightStart&)> OnLaunch;
  /// Whether to hold now, `flying` seconds after the launch.
  std::function<bool(const StackController& stack, float flying)> Holds;
};

/// Whether a level passes its check: both runs finish, the fast run reaches a skilled multiplier and earns
/// more than the slow run.
struct LevelVerdict {
  bool Ok = false;
  std::string Reason;
};

/// The four runs a shipped level is judged by.
struct LevelRuns {
  BotResult Idle;
  BotResult Novice;
  BotResult Diver;
  BotResult Searching;
};

/// Where a level stands in the shipped curve: its place (1 is the first level).
struct LevelRules {
  int Number = 1;
};

class LevelBot {
 public:
  /// The skilled run and the first-time run every shipped level is checked with.
  static constexpr BotStyle FastStyle = BotStyle::Diver;
  static constexpr BotStyle SlowStyle = BotStyle::Novice;
  /// The least multiplier a skilled run reaches on a shipped level.
  static constexpr int SkilledMultiplier = 10;

  /// Levels from this one on are lost, or won at IdleMultiplier or less, by the idle bot.
  static constexpr int IdleFailsFrom = 3;
  static constexpr int IdleMultiplier = 5;
  /// The novice finishes every level up to this one.
  static constexpr int NoviceFinishesUpTo = 5;
  /// The multiplier the diver reaches on at least half of the shipped levels.
  static constexpr int DiverTarget = 20;
  /// The diver's own timing.
  static constexpr DiveTiming DiverTiming{};
  /// The timings the searching bot tries, the diver's first.
  static const std::vector<DiveTiming>& SearchTimings();

  /// Both runs finished, the fast one reached SkilledMultiplier and earned a strictly higher multiplier.
  static LevelVerdict Judge(const BotResult& fast, const BotResult& slow);
  /// The rules of one level: searching >= diver > novice > idle (a finished run beats a failed one, a failed
  /// run that got farther beats one that failed sooner), the idle and novice limits by the level's number,
  /// no run that never held beats the best, and every failure fair.
  static LevelVerdict Judge(const LevelRuns& runs, const LevelRules& rules);
  /// A run's rank for the ordering: finished runs by multiplier above every failed run, failed runs by progress.
  static double Score(const BotResult& r);
  /// Which of `timings` (a bit each, only those in `among`) hold the screen now, `flying` seconds after the
  /// launch: the work the timings share (the booster glide, the height above the track) is done once.
  static std::uint32_t HoldingTimings(engine::World& world, const StackController& stack,
                                      std::span<const DiveTiming> timings, std::uint32_t among, float flying);
  /// Whether the diver holds the screen now (the stack in the air, its leading log flying). The headless
  /// bot and the in-game demo player both play by it.
  static bool DiverHolds(engine::World& world, const StackController& stack);
  /// Plays the level (already initialised) until it ends or maxSeconds of game time pass. Searching plays
  /// every flight with `timing`, or as `search` steers it.
  static BotResult Play(engine::World& world, QuendraLevelBehaviour& level, BotStyle style, float maxSeconds = 120.0F,
                        DiveTiming timing = DiverTiming, const FlightSearch* search = nullptr);
};

}  // namespace CpiTemplate::Game::Scripts
