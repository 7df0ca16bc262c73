// Frame overhead, routines and events of the engine core.

#include <benchmark/benchmark.h>

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"

namespace {

struct Spinner : engine::Component {
  float angle = 0.0F;
  void Update() override { angle += 0.5F; }
};

// 1,000 objects, each with one updating component; one frame with one fixed step.
void BM_FrameWith1000UpdatingObjects(benchmark::State& state) {
  engine::Log::SetConsoleOutput(false);
  engine::World world;
  for (int i = 0; i < 1000; ++i) world.GetScene().CreateGameObject("O").AddComponent<Spinner>();
  world.Step(0.02F);
  for (auto _ : state) world.Step(0.02F);
}
BENCHMARK(BM_FrameWith1000UpdatingObjects);

engine::Routine Waiter(const bool& flag) {
  while (!flag) co_yield engine::WaitForSeconds{1000.0F};
}

// 10,000 suspended routines checked in one update phase.
void BM_10000SuspendedRoutinesChecked(benchmark::State& state) {
  engine::World world;
  bool done = false;
  for (int i = 0; i < 10000; ++i) world.GetRoutines().Start(Waiter(done));
  for (auto _ : state) world.Step(0.001F);
  done = true;
}
BENCHMARK(BM_10000SuspendedRoutinesChecked);

engine::Routine Ticker() {
  while (true) co_yield nullptr;
}

// 10,000 routines resumed every frame.
void BM_10000RoutinesResumed(benchmark::State& state) {
  engine::World world;
  for (int i = 0; i < 10000; ++i) world.GetRoutines().Start(Ticker());
  for (auto _ : state) world.Step(0.001F);
}
BENCHMARK(BM_10000RoutinesResumed);

struct Listener {
  int sum = 0;
  void OnValue(int v) { sum += v; }
};

// One raise to 10 member-function subscribers.
void BM_EventRaiseTo10Subscribers(benchmark::State& state) {
  engine::Event<int> e;
  Listener listeners[10];
  for (auto& l : listeners) e.Subscribe(&l, &Listener::OnValue);
  int v = 0;
  for (auto _ : state) {
    e.Raise(++v);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(listeners[0].sum);
}
BENCHMARK(BM_EventRaiseTo10Subscribers);

}  // namespace
