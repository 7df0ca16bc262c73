#pragma once
// Timing facts of the running world: frame times, time scale and the fixed step.
// Owned by World; the frame loop advances it. Main thread only.

#include <cstdint>

namespace engine {

class Time {
 public:
  /// Seconds of scaled game time of this frame (the fixed step inside a fixed update).
  float DeltaTime() const { return _inFixedStep ? _fixedDeltaTime : _deltaTime; }
  /// Seconds of real time of this frame, unaffected by the time scale.
  float UnscaledDeltaTime() const { return _unscaledDeltaTime; }
  /// Scaled game time since start, in seconds.
  float TimeSinceStart() const { return static_cast<float>(_time); }
  /// Scaled game time since start, in seconds, double precision.
  double TimeAsDouble() const { return _time; }
  /// Real time since start, in seconds (advanced by the loop, so deterministic in tests).
  float UnscaledTime() const { return static_cast<float>(_unscaledTime); }
  /// Real time since start, double precision.
  double UnscaledTimeAsDouble() const { return _unscaledTime; }
  /// Same as UnscaledTime: real seconds since the world started.
  float RealtimeSinceStartup() const { return static_cast<float>(_unscaledTime); }
  /// Scaled time at the start of the current fixed step, in seconds.
  float FixedTime() const { return static_cast<float>(_fixedTime); }

  /// Multiplier from real to game time; 0 freezes scaled waits, tweens on game time and physics.
  float TimeScale() const { return _timeScale; }
  /// Sets the time scale; negative values are clamped to 0.
  void SetTimeScale(float scale) { _timeScale = scale < 0.0F ? 0.0F : scale; }

  /// Seconds of game time per physics step (default 0.02).
  float FixedDeltaTime() const { return _fixedDeltaTime; }
  /// Sets the fixed step in seconds; values ≤ 0 are ignored.
  void SetFixedDeltaTime(float seconds) {
    if (seconds > 0.0F) _fixedDeltaTime = seconds;
  }
  /// Largest scaled frame time fed to the fixed-step accumulator, in seconds (bounds catch-up).
  float MaximumDeltaTime() const { return _maximumDeltaTime; }
  /// Sets the catch-up bound in seconds.
  void SetMaximumDeltaTime(float seconds) {
    if (seconds > 0.0F) _maximumDeltaTime = seconds;
  }

  /// Number of frames begun since start (the first frame is 1).
  std::int64_t FrameCount() const { return _frameCount; }
  /// True while the world runs fixed-step callbacks.
  bool InFixedTimeStep() const { return _inFixedStep; }

  /// Frames per second the loop aims for; -1 means as fast as possible (or vsync).
  int TargetFrameRate() const { return _targetFrameRate; }
  /// Sets the target frame rate.
  void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }

 private:
  friend class World;

  void BeginFrame(float unscaledDt) {
    ++_frameCount;
    _unscaledDeltaTime = unscaledDt;
    _deltaTime = unscaledDt * _timeScale;
    if (_deltaTime > _maximumDeltaTime) _deltaTime = _maximumDeltaTime;
    _time += static_cast<double>(_deltaTime);
    _unscaledTime += static_cast<double>(unscaledDt);
  }

  double _time = 0.0;
  double _unscaledTime = 0.0;
  double _fixedTime = 0.0;
  double _fixedAccumulator = 0.0;
  float _deltaTime = 0.0F;
  float _unscaledDeltaTime = 0.0F;
  float _timeScale = 1.0F;
  float _fixedDeltaTime = 0.02F;
  float _maximumDeltaTime = 1.0F / 3.0F;
  std::int64_t _frameCount = 0;
  int _targetFrameRate = -1;
  bool _inFixedStep = false;
};

}  // namespace engine
