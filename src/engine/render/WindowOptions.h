#pragma once
// Settings of the game window, validated once when it is created, and the
// SDL-free names of what the window reports (touch phases, key codes).

#include <string>

namespace engine {

/// Settings of Window::Create.
struct WindowOptions {
  /// Title bar text.
  std::string title = "Quendra";
  /// Client width in screen coordinates (portrait phone shape by default).
  int width = 450;
  /// Client height in screen coordinates.
  int height = 975;
  /// Starts full screen (desktop resolution).
  bool fullscreen = false;
  /// Lets the user resize the window.
  bool resizable = true;
  /// Whether a resolution request's full-screen flag switches the window mode; desktop windows keep theirs by
  /// default, because the quality tuner always asks for full screen.
  bool applyFullscreenRequests = false;
  /// Screen density reported when the display tells none (the offscreen driver), in dots per inch.
  float fallbackDpi = 96.0F;
};

/// Where a finger is in its contact with the screen; the same order as the input area's phases.
enum class WindowTouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

}  // namespace engine
