#pragma once
// ZelGmFpsSampler: measures the frame rate for the live tuner. A sample is a
// number of frame-rate readings taken at a fixed rate in real time (so it goes
// on while game time is paused): each reading is 1 divided by the real
// duration of the frame it falls in. The average handed back leaves out the
// readings more than one standard deviation from the mean. Main thread.

#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/core/Routine.h"
#include "gm/detail/Lifeline.h"
#include "runtime/ZelLog.h"

namespace ZelkorGM {

class ZelGmFpsSampler {
 public:
  /// Called with the average frame rate of a sample, in frames per second.
  using Callback = std::function<void(float averageFps)>;

  ZelGmFpsSampler() = default;
  ZelGmFpsSampler(const ZelGmFpsSampler&) = delete;
  ZelGmFpsSampler& operator=(const ZelGmFpsSampler&) = delete;

  /// Takes sampleCount readings, sampleRate per second of real time, then calls callback with
  /// their average without outliers. Refused (with a warning, no callback) while a sample runs
  /// or when either number is not positive.
  void TakeSample(int sampleCount, int sampleRate, Callback callback);
  /// True while a sample is being taken.
  bool IsSampling() const { return _isSampling; }
  /// The readings of the current (or last) sample, in frames per second.
  const std::vector<float>& Snapshots() const { return _snapshots; }

  /// Population standard deviation of the selected numbers (0 for none), in double precision.
  template <class T, class Selector>
  static double StandardDeviation(const std::vector<T>& values, Selector selector);
  /// The values, in order, whose selected number lies within k standard deviations of the mean.
  template <class T, class Selector>
  static std::vector<T> SkipOutliers(const std::vector<T>& values, double k, Selector selector);

 private:
  engine::Routine SampleRoutine(int sampleCount, int sampleRate, Callback callback, detail::Lifeline::Watch alive);
  template <class T, class Selector>
  static double Mean(const std::vector<T>& values, Selector& selector);

  std::vector<float> _snapshots;
  bool _isSampling = false;
  ZelkorLog::ZelLog Log{"ZelGmFpsSampler", ZelkorLog::DebugLevels::Info};
  detail::Lifeline _lifeline;
};

template <class T, class Selector>
double ZelGmFpsSampler::Mean(const std::vector<T>& values, Selector& selector) {
  if (values.empty()) return 0.0;
  double sum = 0.0;
  for (const T& value : values) sum += static_cast<double>(selector(value));
  return sum / static_cast<double>(values.size());
}

template <class T, class Selector>
double ZelGmFpsSampler::StandardDeviation(const std::vector<T>& values, Selector selector) {
  if (values.empty()) return 0.0;
  const double mean = Mean(values, selector);
  double squares = 0.0;
  for (const T& value : values) {
    const double difference = static_cast<double>(selector(value)) - mean;
    squares += difference * difference;
  }
  return std::sqrt(squares / static_cast<double>(values.size()));
}

template <class T, class Selector>
std::vector<T> ZelGmFpsSampler::SkipOutliers(const std::vector<T>& values, double k, Selector selector) {
  const double mean = Mean(values, selector);
  const double limit = k * StandardDeviation(values, selector);
  std::vector<T> kept;
  kept.reserve(values.size());
  for (const T& value : values) {
    if (std::abs(static_cast<double>(selector(value)) - mean) <= limit) kept.push_back(value);
  }
  return kept;
}

}  // namespace ZelkorGM
