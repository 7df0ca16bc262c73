/*
 * Takes a frame-rate sample as a coroutine: TakeSample checks the request, clears the readings and
 * starts SampleRoutine, which fills _snapshots and passes their trimmed average to the callback.
 * _isSampling goes up before the routine starts and down before the callback runs, so the callback
 * may take the next sample.
 */
#include "gm/ZelGmFpsSampler.h"

#include <utility>

#include "engine/core/World.h"
#include "runtime/CoroutineController.h"

namespace ZelkorGM {

void ZelGmFpsSampler::TakeSample(int sampleCount, int sampleRate, Callback callback) {
  if (_isSampling) {
    Log.Warning("A sample is already being taken. This one will NOT be taken");
    return;
  }
  if (sampleCount <= 0 || sampleRate <= 0) {
    Log.Warning("Sample count and sample rate must be positive. Sample will NOT be taken");
    return;
  }
  _snapshots.clear();
  _isSampling = true;
  ZelkorCoroutine::CoroutineController::StartCoroutine(
      SampleRoutine(sampleCount, sampleRate, std::move(callback), _lifeline.Get()));
}

engine::Routine ZelGmFpsSampler::SampleRoutine(int sampleCount, int sampleRate, Callback callback,
                                               detail::Lifeline::Watch alive) {
  const float interval = 1.0F / static_cast<float>(sampleRate);
  while (_snapshots.size() < static_cast<std::size_t>(sampleCount)) {
    co_yield engine::WaitForSecondsRealtime{interval};
    // The routine can outlive the sampler, so the watch is tested after each wait, before a member
    // is touched again.
    if (alive.expired()) co_return;
    float frameSeconds = engine::World::Current().GetTime().UnscaledDeltaTime();
    // A frame that took no time has no rate; the next frame that did is read instead.
    while (frameSeconds <= 0.0F) {
      co_yield nullptr;
      if (alive.expired()) co_return;
      frameSeconds = engine::World::Current().GetTime().UnscaledDeltaTime();
    }
    _snapshots.push_back(1.0F / frameSeconds);
  }
  if (alive.expired()) co_return;
  // Readings of 60, 60, 60, 60 and 10 have mean 50 and deviation 20, so 10 is dropped and the
  // average is 60.
  const std::vector<float> kept = SkipOutliers(_snapshots, 1.0, [](float value) { return value; });
  double sum = 0.0;
  for (const float value : kept) sum += static_cast<double>(value);
  const float average = kept.empty() ? 0.0F : static_cast<float>(sum / static_cast<double>(kept.size()));
  _isSampling = false;
  if (callback) callback(average);
}

}  // namespace ZelkorGM
