#pragma once
// SIGTERM and SIGINT as quit requests: the frame loop sees the request and
// ends like a quit from the game (stats saved, "Quendra stopped" logged)
// instead of the process dying where it stands.

namespace quendra::app {

class QuitSignals {
 public:
  /// Static class; not constructible.
  QuitSignals() = delete;

  /// Installs the handlers of SIGTERM and SIGINT; call once, early in main.
  static void Install();
  /// The number of the first quit signal received, 0 while none came.
  static int Received();
};

}  // namespace quendra::app
