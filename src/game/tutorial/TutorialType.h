#pragma once

#include <cstdint>

namespace CpiTemplate::Game::Scripts {

/// Kinds of on-screen hint.
enum class TutorialType : std::int32_t { Tap = 0, Drag = 1, Hold = 2, Swipe = 3 };

}  // namespace CpiTemplate::Game::Scripts
