#pragma once
// A headless player for level checks: starts the run and, in the air, holds
// the screen the way its style says. It reports whether the level reached its
// finish, with which multiplier, and a short log of what happened on the way
// (launches, landings, gates, the finish) to explain a failed run.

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
  /// Never touches the screen in the air: slow, long glides.
  Glider,
  /// A first-time player: waits a moment after a launch before diving, dives only a short way
  /// (lets go well above the track) and never dives in the last part of a flight.
  Novice,
};

/// The style's name as the tools print it ("diver", "glider", "novice").
const char* BotStyleName(BotStyle style);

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
  std::string Reason;
  /// What happened, one line an event: "12.3s z 1450 launch 142 u/s", "logs 12 -> 5 at height 3.1".
  std::vector<std::string> Events;
};

/// Whether a level passes its check: both runs finish, the fast run reaches a skilled multiplier and earns
/// more than the slow run.
struct LevelVerdict {
  bool Ok = false;
  std::string Reason;
};

class LevelBot {
 public:
  /// The skilled run and the first-time run every shipped level is checked with.
  static constexpr BotStyle FastStyle = BotStyle::Diver;
  static constexpr BotStyle SlowStyle = BotStyle::Novice;
  /// The least multiplier a skilled run reaches on a shipped level.
  static constexpr int SkilledMultiplier = 10;

  /// Both runs finished, the fast one reached SkilledMultiplier and earned a strictly higher multiplier.
  static LevelVerdict Judge(const BotResult& fast, const BotResult& slow);
  /// Whether the diver holds the screen now (the stack in the air, its leading log flying). The headless
  /// bot and the in-game demo player both play by it.
  static bool DiverHolds(engine::World& world, const StackController& stack);
  /// Plays the level (already initialised) until it ends or maxSeconds of game time pass.
  static BotResult Play(engine::World& world, QuendraLevelBehaviour& level, BotStyle style, float maxSeconds = 120.0F);
};

}  // namespace CpiTemplate::Game::Scripts
