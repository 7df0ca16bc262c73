/*
 * Maps an ease and a linear progress to eased progress by table lookup. Two arrays, one of
 * function pointers and one of names, are indexed by the enumerator's value, so the order of both
 * must match the enumerators in Ease.h. Both lookups check the index first, because an enum can be
 * cast from a number that has no enumerator.
 */
#include "engine/tween/Ease.h"

#include <array>

#include "easing.h"

namespace engine {
namespace {

// Gives the tweeny curves one plain signature, so their addresses fit in a table. With start 0 and
// end 1 the result is the eased fraction itself.
template <class Easing>
float Run(float t) {
  return Easing::template run<float>(t, 0.0F, 1.0F);
}

using RawEase = float (*)(float);

// Indexed by the enumerator's value.
constexpr std::array<RawEase, EaseCount> kEases = {
    &Run<tweeny::easing::linearEasing>,
    &Run<tweeny::easing::sinusoidalInEasing>,
    &Run<tweeny::easing::sinusoidalOutEasing>,
    &Run<tweeny::easing::sinusoidalInOutEasing>,
    &Run<tweeny::easing::quadraticInEasing>,
    &Run<tweeny::easing::quadraticOutEasing>,
    &Run<tweeny::easing::quadraticInOutEasing>,
    &Run<tweeny::easing::cubicInEasing>,
    &Run<tweeny::easing::cubicOutEasing>,
    &Run<tweeny::easing::cubicInOutEasing>,
    &Run<tweeny::easing::quarticInEasing>,
    &Run<tweeny::easing::quarticOutEasing>,
    &Run<tweeny::easing::quarticInOutEasing>,
    &Run<tweeny::easing::quinticInEasing>,
    &Run<tweeny::easing::quinticOutEasing>,
    &Run<tweeny::easing::quinticInOutEasing>,
    &Run<tweeny::easing::exponentialInEasing>,
    &Run<tweeny::easing::exponentialOutEasing>,
    &Run<tweeny::easing::exponentialInOutEasing>,
    &Run<tweeny::easing::circularInEasing>,
    &Run<tweeny::easing::circularOutEasing>,
    &Run<tweeny::easing::circularInOutEasing>,
    &Run<tweeny::easing::backInEasing>,
    &Run<tweeny::easing::backOutEasing>,
    &Run<tweeny::easing::backInOutEasing>,
    &Run<tweeny::easing::elasticInEasing>,
    &Run<tweeny::easing::elasticOutEasing>,
    &Run<tweeny::easing::elasticInOutEasing>,
    &Run<tweeny::easing::bounceInEasing>,
    &Run<tweeny::easing::bounceOutEasing>,
    &Run<tweeny::easing::bounceInOutEasing>,
};

// Same order as kEases; "OutBack", for instance, is entry 23. A new ease needs an entry in both
// arrays and a higher EaseCount. A forgotten initialiser would still compile and leave an empty
// name here or a null pointer there.
constexpr std::array<std::string_view, EaseCount> kNames = {
    "Linear",     "InSine",      "OutSine",      "InOutSine",  "InQuad",     "OutQuad",
    "InOutQuad",  "InCubic",     "OutCubic",     "InOutCubic", "InQuart",    "OutQuart",
    "InOutQuart", "InQuint",     "OutQuint",     "InOutQuint", "InExpo",     "OutExpo",
    "InOutExpo",  "InCirc",      "OutCirc",      "InOutCirc",  "InBack",     "OutBack",
    "InOutBack",  "InElastic",   "OutElastic",   "InOutElastic", "InBounce", "OutBounce",
    "InOutBounce",
};

}  // namespace

// InQuad at 0.5, for example, passes both end checks, picks entry 4 and returns 0.5 * 0.5 = 0.25.
// The negated comparison in the first check also sends NaN to 0.
float EvaluateEase(Ease ease, float t) {
  // Penner's expo curves miss their endpoints by 2^-10 and the elastic ones
  // snap near them; pinning both ends keeps a finished tween exactly on its
  // end value whatever the ease.
  if (!(t > 0.0F)) return 0.0F;
  if (t >= 1.0F) return 1.0F;
  const auto index = static_cast<std::size_t>(ease);
  // An out-of-range ease acts as linear: value 200 at 0.3 returns 0.3.
  if (index >= kEases.size()) return t;
  return kEases[index](t);
}

// The views refer to string literals, so they stay valid for the whole run.
std::string_view EaseName(Ease ease) {
  const auto index = static_cast<std::size_t>(ease);
  return index < kNames.size() ? kNames[index] : std::string_view("Unknown");
}

}  // namespace engine
