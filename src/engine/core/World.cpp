/*
 * Builds, steps and tears down the engine's current world. Step advances the clock, then
 * alternates scene phases, routines and system hooks in a fixed sequence, with a catch-up loop for
 * fixed steps. Systems run in the sorted order kept by RegisterSystem, and a nested world restores
 * the previous one when destroyed.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Assert.h"

namespace engine {
namespace {
World* gCurrent = nullptr;
}  // namespace

World::World(WorldOptions options) : _random(options.randomSeed) {
  _time.SetFixedDeltaTime(options.fixedDeltaTime);
  _previous = gCurrent;
  gCurrent = this;
}

World::~World() {
  // Scene objects may stop routines or reach systems while they are destroyed: scene first.
  _scene.Clear();
  _routines.StopEverything();
  // Emptying the lookup first makes GetSystem return nullptr while systems are destroyed, last in
  // order first.
  _systemsByType.clear();
  while (!_systems.empty()) _systems.pop_back();
  gCurrent = _previous;
}

World& World::Current() {
  ENGINE_ASSERT(gCurrent != nullptr, "no World exists");
  return *gCurrent;
}

World* World::TryCurrent() { return gCurrent; }

void World::RegisterSystem(std::type_index type, std::unique_ptr<System> system) {
  _systemsByType[type] = system.get();
  _systems.push_back(std::move(system));
  // A stable sort keeps registration order among systems with equal Order.
  std::stable_sort(_systems.begin(), _systems.end(),
                   [](const auto& a, const auto& b) { return a->Order() < b->Order(); });
}

template <class F>
void World::ForSystems(F&& f) {
  for (std::size_t i = 0; i < _systems.size(); ++i) f(*_systems[i]);
}

void World::Step(float unscaledDeltaTime) {
  if (unscaledDeltaTime < 0.0F) unscaledDeltaTime = 0.0F;
  _time.BeginFrame(unscaledDeltaTime);
  ForSystems([](System& s) { s.OnBeginFrame(); });
  _scene.RunStarts();

  const double fixedDt = static_cast<double>(_time.FixedDeltaTime());
  _time._fixedAccumulator += static_cast<double>(_time._deltaTime);
  // With a 0.02 step, a 0.05 frame runs two steps and carries 0.01 over; the next such frame runs
  // three. The small tolerance stops rounding from delaying a step that is due.
  while (_time._fixedAccumulator + 1e-9 >= fixedDt) {
    _time._fixedAccumulator -= fixedDt;
    _time._inFixedStep = true;
    _scene.RunFixedUpdate();
    ForSystems([&](System& s) { s.OnFixedStep(static_cast<float>(fixedDt)); });
    _routines.RunFixedPhase();
    // Advanced after the callbacks, so during them FixedTime reports the start of the step.
    _time._fixedTime += fixedDt;
    _time._inFixedStep = false;
  }

  _scene.RunUpdate();
  _routines.RunUpdatePhase();
  ForSystems([](System& s) { s.OnUpdate(); });
  _scene.RunLateUpdate();
  ForSystems([](System& s) { s.OnLateUpdate(); });
  ForSystems([](System& s) { s.OnRender(); });
  _routines.RunEndOfFramePhase();
  _scene.FlushDestroyed();
  ForSystems([](System& s) { s.OnEndFrame(); });
}

void World::StepFrames(int frames, float dt) {
  for (int i = 0; i < frames; ++i) Step(dt);
}

void World::StepSeconds(float seconds, float dt) {
  // Counts unscaled time, so the time scale has no effect: 1 second at 0.25 takes four frames. dt
  // must be above zero for the loop to end.
  const double end = _time.UnscaledTimeAsDouble() + static_cast<double>(seconds) - 1e-9;
  while (_time.UnscaledTimeAsDouble() < end) Step(dt);
}

void World::SetPaused(bool paused) {
  if (_application._paused == paused) return;
  // Stored before the broadcast, so handlers already see the new state.
  _application._paused = paused;
  _scene.BroadcastApplicationPause(paused);
}

void World::SetFocused(bool focused) {
  if (_application._focused == focused) return;
  _application._focused = focused;
  _scene.BroadcastApplicationFocus(focused);
}

void World::NotifyQuit() {
  if (_quitNotified) return;
  // Set first, so a handler that calls NotifyQuit again returns at once.
  _quitNotified = true;
  _scene.BroadcastApplicationQuit();
}

}  // namespace engine
