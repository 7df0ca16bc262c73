#pragma once
// A headless world for tests: exact frame steps of a fixed dt (default 1/60 s),
// a seeded random source, console output muted and captured.

#include <functional>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace quendra::test {

class TestWorld {
 public:
  /// Frame time used by Step() when none is given, in seconds.
  static constexpr float kFrame = 1.0F / 60.0F;

  explicit TestWorld(engine::WorldOptions options = {});
  ~TestWorld();

  engine::World& World() { return _world; }
  engine::Scene& Scene() { return _world.GetScene(); }
  engine::Time& Time() { return _world.GetTime(); }
  /// Lines written to the log console during the test.
  engine::LogCapture& Log() { return _log; }

  /// Runs one frame of dt seconds.
  void Step(float dt = kFrame) { _world.Step(dt); }
  /// Runs n frames.
  void Frames(int n, float dt = kFrame) { _world.StepFrames(n, dt); }
  /// Runs frames until seconds of real time passed.
  void Seconds(float seconds, float dt = kFrame) { _world.StepSeconds(seconds, dt); }
  /// Runs frames until done() holds or maxFrames passed; returns whether it held.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 10000, float dt = kFrame);

 private:
  engine::LogCapture _log;
  engine::World _world;
};

}  // namespace quendra::test
