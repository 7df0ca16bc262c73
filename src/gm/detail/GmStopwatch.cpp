/*
 * Keeps finished spans in _accumulatedSeconds and adds the open span, the world's clock minus
 * _startedAt, whenever it is asked, so no per-frame update is needed.
 */
#include "gm/detail/GmStopwatch.h"

#include <algorithm>

#include "engine/core/World.h"

namespace ZelkorGM::detail {

double GmStopwatch::Now() {
  engine::World* world = engine::World::TryCurrent();
  return world == nullptr ? 0.0 : world->GetTime().UnscaledTimeAsDouble();
}

void GmStopwatch::Start() {
  if (_running) return;
  _startedAt = Now();
  _running = true;
}

void GmStopwatch::Stop() {
  if (!_running) return;
  // Must run before _running is cleared, because ElapsedSeconds counts the open span only while
  // running.
  _accumulatedSeconds = ElapsedSeconds();
  _running = false;
}

void GmStopwatch::Reset() {
  _accumulatedSeconds = 0.0;
  _running = false;
}

void GmStopwatch::Restart() {
  Reset();
  Start();
}

double GmStopwatch::ElapsedSeconds() const {
  // A stopwatch started under another world (a test's earlier run) must not go backwards.
  const double running = _running ? std::max(0.0, Now() - _startedAt) : 0.0;
  return _accumulatedSeconds + running;
}

}  // namespace ZelkorGM::detail
