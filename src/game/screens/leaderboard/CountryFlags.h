#pragma once
// The leaderboard's drawn flags: more than twenty country codes (stripes,
// discs, Nordic and Swiss crosses, the Union Flag, the Stars and Stripes,
// Brazil), the player's own "row" flag (a globe) and a grey default flag.
// Painted once per sprite library (by name) and shared.

#include "game/screens/leaderboard/CountryFlagsContainer.h"

namespace engine {
class SpriteLibrary;
}

namespace Game::Scripts::Models::Leaderboards {

class CountryFlags {
 public:
  /// Width and height of every flag picture, in pixels.
  static constexpr int Width = 60;
  static constexpr int Height = 40;

  /// A container with every drawn flag. Without a library the pictures are named placeholders
  /// without pixels (headless runs and tests), one per code.
  static CountryFlagsContainer Create(engine::SpriteLibrary* library);
};

}  // namespace Game::Scripts::Models::Leaderboards
