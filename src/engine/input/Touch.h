#pragma once
// One finger on the screen, as Input reports it for the current frame.

#include <glm/vec2.hpp>

namespace engine {

/// Where a finger is in its contact with the screen during this frame.
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// A finger's state in the current frame; a value copy, valid for any time.
struct Touch {
  /// The id the platform gave the finger; stays the same from Began to Ended.
  int FingerId = 0;
  /// Position in screen pixels, origin bottom-left.
  glm::vec2 Position{0.0F};
  /// Movement since the previous frame, in pixels.
  glm::vec2 DeltaPosition{0.0F};
  /// Phase in this frame.
  TouchPhase Phase = TouchPhase::Began;
};

}  // namespace engine
