#pragma once
// GmStopwatch: measures spans of real (unscaled) time, the way the GM client's
// progress and session timers need it. It reads the current world's real-time
// clock, which the frame loop advances, so a test that steps frames by hand
// moves every stopwatch by exactly those steps. Without a world the clock
// stands still. Main thread.

namespace ZelkorGM::detail {

class GmStopwatch {
 public:
  /// Starts or continues measuring; no effect while running.
  void Start();
  /// Stops measuring and keeps the elapsed time; no effect while stopped.
  void Stop();
  /// Stops and forgets the elapsed time.
  void Reset();
  /// Forgets the elapsed time and starts measuring.
  void Restart();
  /// True while measuring.
  bool IsRunning() const { return _running; }
  /// Real time measured so far, in seconds (never negative).
  double ElapsedSeconds() const;

 private:
  static double Now();

  double _accumulatedSeconds = 0.0;
  double _startedAt = 0.0;
  bool _running = false;
};

}  // namespace ZelkorGM::detail
