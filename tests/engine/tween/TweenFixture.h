#pragma once
// Shared fixture of the tween tests: a manager, exact frame steps and a
// recording listener for callback order.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tween/TweenManager.h"

namespace engine::test {

class TweenFixture : public ::testing::Test {
 protected:
  /// Advances scaled and unscaled time by dt seconds, `frames` times.
  void Step(float dt, int frames = 1) {
    for (int i = 0; i < frames; ++i) tweens.Update(dt, dt);
  }

  /// A linear tween of `value` (its own target) to end over seconds.
  Tween FloatTo(float& value, float end, float seconds) {
    return tweens.To<float>([&value] { return value; }, [&value](float v) { value = v; }, end, seconds)
        .SetEase(Ease::Linear)
        .SetTarget(&value);
  }

  /// A callback that appends `event` to events.
  TweenCallback Record(std::string event) {
    return [this, e = std::move(event)] { events.push_back(e); };
  }

  TweenManager tweens;
  std::vector<std::string> events;
};

}  // namespace engine::test
