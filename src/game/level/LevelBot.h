#pragma once
// A headless player for level checks: starts the run, and in the air holds
// the screen while the stack descends (dives) or never holds (glides only).
// It reports whether the level reached its finish and with which multiplier.

#include <string>

namespace engine {
class World;
}

namespace CpiTemplate::Game::Scripts {

class QuendraLevelBehaviour;

/// How the bot plays.
enum class BotStyle {
  /// Dives on every descent and releases near crests: the fast line.
  Diver,
  /// Never touches the screen in the air: slow, long glides.
  Glider,
};

struct BotResult {
  bool Finished = false;
  bool Failed = false;
  int Multiplier = 0;
  float Seconds = 0.0F;
  float FinishJumpSpeed = 0.0F;
  int LogsAtEnd = 0;
  std::string Reason;
};

class LevelBot {
 public:
  /// Plays the level (already initialised) until it ends or maxSeconds of game time pass.
  static BotResult Play(engine::World& world, QuendraLevelBehaviour& level, BotStyle style, float maxSeconds = 120.0F);
};

}  // namespace CpiTemplate::Game::Scripts
