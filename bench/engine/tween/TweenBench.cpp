// Frame cost of the tween manager. The target: 10,000 running tweens advanced
// by one Update in at most 1 ms.

#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/tween/TweenManager.h"

namespace engine {
namespace {

// Times a TweenManager that is driven by hand, one 60 Hz frame per Update. The tweens read and
// write elements of a local vector through captured pointers, so that vector must keep its size
// while tweens are alive. In the update benchmarks all tweens are created before timing and loop
// without end; the last benchmark times creation and killing as well. The benchmark argument sets
// the number of tweens or sequences, and the items-per-second figure is based on it.
constexpr float kFrame = 1.0F / 60.0F;

// Endless yoyo loops keep every tween running for the whole measurement.
void BM_UpdateFloatTweens(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  TweenManager tweens;
  tweens.Reserve(static_cast<int>(count));
  std::vector<float> values(count, 0.0F);
  for (std::size_t i = 0; i < count; ++i) {
    float* v = &values[i];
    // Durations run from 0.5 to 0.999 seconds; i = 750 gives 0.75. The tweens therefore reach
    // their loop ends in different frames instead of all at once.
    tweens.To<float>([v] { return *v; }, [v](float x) { *v = x; }, 1.0F, 0.5F + 0.001F * static_cast<float>(i % 500))
        .SetLoops(-1, LoopType::Yoyo)
        .SetTarget(v);
  }
  for (auto _ : state) {
    tweens.Update(kFrame, kFrame);
    benchmark::DoNotOptimize(values.data());
  }
  // One item is one tween advanced by one Update, so runs with different counts can be compared.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateFloatTweens)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_UpdateVec3Tweens(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  TweenManager tweens;
  tweens.Reserve(static_cast<int>(count));
  std::vector<glm::vec3> values(count, glm::vec3(0.0F));
  for (std::size_t i = 0; i < count; ++i) {
    glm::vec3* v = &values[i];
    // All durations are equal, so all tweens restart in the same frame, about every 45 updates.
    // OutBack overshoots the end value before settling on it.
    tweens.To<glm::vec3>([v] { return *v; }, [v](glm::vec3 x) { *v = x; }, glm::vec3(1.0F, 2.0F, 3.0F), 0.75F)
        .SetEase(Ease::OutBack)
        .SetLoops(-1, LoopType::Restart)
        .SetTarget(v);
  }
  for (auto _ : state) {
    tweens.Update(kFrame, kFrame);
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateVec3Tweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_UpdateQuatTweens(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  TweenManager tweens;
  tweens.Reserve(static_cast<int>(count));
  // glm takes w first, so this is the identity rotation; the tweens turn it 1.5 radians about y
  // and back.
  std::vector<glm::quat> values(count, glm::quat(1.0F, 0.0F, 0.0F, 0.0F));
  const glm::quat end = glm::angleAxis(1.5F, glm::vec3(0.0F, 1.0F, 0.0F));
  for (std::size_t i = 0; i < count; ++i) {
    glm::quat* v = &values[i];
    tweens.To<glm::quat>([v] { return *v; }, [v](glm::quat x) { *v = x; }, end, 1.0F)
        .SetLoops(-1, LoopType::Yoyo)
        .SetTarget(v);
  }
  for (auto _ : state) {
    tweens.Update(kFrame, kFrame);
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateQuatTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

// 1,000 looping sequences of three children each.
void BM_UpdateSequences(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  TweenManager tweens;
  // Room for each sequence and its three child tweens: 1,000 sequences need 4,000 entries.
  tweens.Reserve(static_cast<int>(count * 4));
  std::vector<float> values(count * 2, 0.0F);
  for (std::size_t i = 0; i < count; ++i) {
    // Sequence i owns two neighbouring floats; i = 3 uses elements 6 and 7. The first and third
    // child both drive a, which works because appended children run one after the other. One loop
    // lasts 0.9 + 0.9 + 0.5 + 0.6 = 2.9 seconds, about 174 frames.
    float* a = &values[2 * i];
    float* b = &values[2 * i + 1];
    tweens.CreateSequence()
        .Append(tweens.To<float>([a] { return *a; }, [a](float x) { *a = x; }, 0.9F, 0.9F))
        .Append(tweens.To<float>([b] { return *b; }, [b](float x) { *b = x; }, 1.5F, 0.9F))
        .AppendInterval(0.5F)
        .Append(tweens.To<float>([a] { return *a; }, [a](float x) { *a = x; }, 1.0F, 0.6F))
        .SetLoops(-1);
  }
  for (auto _ : state) {
    tweens.Update(kFrame, kFrame);
    benchmark::DoNotOptimize(values.data());
  }
  // Counts whole sequences, not their children.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateSequences)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Creation, first step and kill of short-lived tweens (the part that allocates).
void BM_CreateStepKill(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  TweenManager tweens;
  tweens.Reserve(static_cast<int>(count));
  std::vector<float> values(count, 0.0F);
  for (auto _ : state) {
    for (std::size_t i = 0; i < count; ++i) {
      float* v = &values[i];
      // The values are not reset between passes, so each new tween starts from where the previous
      // one left its float.
      tweens.To<float>([v] { return *v; }, [v](float x) { *v = x; }, 1.0F, 1.0F).SetTarget(v);
    }
    tweens.Update(kFrame, kFrame);
    // One frame cannot finish a tween of one second, so without this call every pass would add
    // another count of live tweens and the loop would grow slower.
    tweens.KillAll();
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CreateStepKill)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
