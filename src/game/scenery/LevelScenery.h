#pragma once
// The backdrop a level template asks for: the name of a creative preset
// (empty: the level takes the next one in the cycle). On the level's root.

#include <string>

#include "engine/core/Component.h"

namespace CpiTemplate::Game::Scripts {

class LevelScenery : public engine::Component {
 public:
  /// The preset's name, or empty.
  std::string Preset;
};

}  // namespace CpiTemplate::Game::Scripts
