/*
 * Builds the world with console output off and steps it until a condition holds, checking once
 * more after the last frame.
 */
#include "TestWorld.h"

namespace quendra::test {

TestWorld::TestWorld(engine::WorldOptions options) : _world(options) { engine::Log::SetConsoleOutput(false); }

TestWorld::~TestWorld() = default;

bool TestWorld::StepUntil(const std::function<bool()>& done, int maxFrames, float dt) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    _world.Step(dt);
  }
  return done();
}

}  // namespace quendra::test
