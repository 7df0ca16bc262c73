#pragma once
// Ease curves: maps a tween's linear progress in [0, 1] to eased progress.
// Robert Penner's equations (as shipped by tweeny), with exact endpoints:
// every built-in ease returns 0 at 0 and 1 at 1. Back and Elastic overshoot
// the [0, 1] range between the endpoints. Pure functions, any thread.

#include <cstdint>
#include <string_view>

namespace engine {

/// The built-in eases; In accelerates from the start, Out decelerates into the end, InOut does both.
enum class Ease : std::uint8_t {
  Linear = 0,
  InSine = 1,
  OutSine = 2,
  InOutSine = 3,
  InQuad = 4,
  OutQuad = 5,
  InOutQuad = 6,
  InCubic = 7,
  OutCubic = 8,
  InOutCubic = 9,
  InQuart = 10,
  OutQuart = 11,
  InOutQuart = 12,
  InQuint = 13,
  OutQuint = 14,
  InOutQuint = 15,
  InExpo = 16,
  OutExpo = 17,
  InOutExpo = 18,
  InCirc = 19,
  OutCirc = 20,
  InOutCirc = 21,
  InBack = 22,
  OutBack = 23,
  InOutBack = 24,
  InElastic = 25,
  OutElastic = 26,
  InOutElastic = 27,
  InBounce = 28,
  OutBounce = 29,
  InOutBounce = 30,
};

/// Number of built-in eases (enumerators run from 0 to EaseCount - 1).
inline constexpr int EaseCount = 31;

/// Eased progress of `ease` at linear progress t; t is clamped to [0, 1].
float EvaluateEase(Ease ease, float t);

/// The enumerator's name ("OutBack"); "Unknown" for an out-of-range value.
std::string_view EaseName(Ease ease);

}  // namespace engine
