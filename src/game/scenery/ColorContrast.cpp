/*
 * Measures the contrast between colours and shifts a colour towards black or white until it stands
 * out from a set of backgrounds. A candidate shift is judged by its worst ratio over the pairs of
 * background and light strength, so one failing pair rejects it. Bisection then narrows the shift
 * down to a small one that still passes.
 */
#include "game/scenery/ColorContrast.h"

#include <algorithm>
#include <cmath>

namespace CpiTemplate::Game::Scripts::ColorContrast {
namespace {

float Linear(float channel) {
  const float c = std::clamp(channel, 0.0F, 1.0F);
  return c <= 0.04045F ? c / 12.92F : std::pow((c + 0.055F) / 1.055F, 2.4F);
}

float WorstRatio(const glm::vec4& color, std::span<const glm::vec4> backgrounds, std::span<const float> exposures) {
  // No ratio exceeds 21, so a pair can only lower this start value; without backgrounds it is
  // returned unchanged.
  float worst = 21.0F;
  for (const glm::vec4& b : backgrounds) {
    if (exposures.empty()) worst = std::min(worst, Ratio(color, b));
    for (const float e : exposures) worst = std::min(worst, Ratio(Exposed(color, e), Exposed(b, e)));
  }
  return worst;
}

// Towards black (k < 0) or white (k > 0) by |k|, keeping alpha.
glm::vec4 Shift(const glm::vec4& color, float k) {
  const glm::vec3 rgb(color);
  const glm::vec3 shifted = k < 0.0F ? rgb * (1.0F + k) : glm::mix(rgb, glm::vec3(1.0F), k);
  return {shifted, color.a};
}

}  // namespace

glm::vec4 Exposed(const glm::vec4& color, float exposure) {
  glm::vec3 rgb = glm::vec3(color) * exposure;
  const float brightest = std::max(rgb.r, std::max(rgb.g, rgb.b));
  // Dividing all three channels by the brightest keeps their proportions: (0.8, 0.4, 0.2) at
  // exposure 2 becomes (1.6, 0.8, 0.4), then (1, 0.5, 0.25).
  if (brightest > 1.0F) rgb /= brightest;
  return {rgb, color.a};
}

float RelativeLuminance(const glm::vec4& color) {
  return 0.2126F * Linear(color.r) + 0.7152F * Linear(color.g) + 0.0722F * Linear(color.b);
}

float Ratio(const glm::vec4& a, const glm::vec4& b) {
  const float la = RelativeLuminance(a);
  const float lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05F) / (std::min(la, lb) + 0.05F);
}

glm::vec4 EnsureAgainst(const glm::vec4& color, std::span<const glm::vec4> backgrounds, float minRatio,
                        std::span<const float> exposures) {
  if (backgrounds.empty() || WorstRatio(color, backgrounds, exposures) >= minRatio) return color;
  float mean = 0.0F;
  for (const glm::vec4& b : backgrounds) mean += RelativeLuminance(b);
  mean /= static_cast<float>(backgrounds.size());
  // Mid-grey backgrounds (luminance about 0.18) are as far from black as from white in contrast.
  const float direction = mean > 0.18F ? -1.0F : 1.0F;
  const auto reaches = [&](float k) { return WorstRatio(Shift(color, direction * k), backgrounds, exposures) >= minRatio; };
  if (!reaches(1.0F)) {
    // Out of reach one way (backgrounds on both sides): the other way, or black/white as the last resort.
    const auto other = [&](float k) {
      return WorstRatio(Shift(color, -direction * k), backgrounds, exposures) >= minRatio;
    };
    // Neither extreme passes, so the full shift in the preferred direction is returned, pure black
    // or white, although it stays below minRatio.
    if (!other(1.0F)) return Shift(color, direction);
    float lo = 0.0F;
    float hi = 1.0F;
    for (int i = 0; i < 20; ++i) (other(0.5F * (lo + hi)) ? hi : lo) = 0.5F * (lo + hi);
    return Shift(color, -direction * hi);
  }
  float lo = 0.0F;
  float hi = 1.0F;
  // hi starts at a shift known to pass and moves only to passing ones, so the returned hi meets
  // minRatio; 20 halvings narrow the range to about a millionth.
  for (int i = 0; i < 20; ++i) (reaches(0.5F * (lo + hi)) ? hi : lo) = 0.5F * (lo + hi);
  return Shift(color, direction * hi);
}

}  // namespace CpiTemplate::Game::Scripts::ColorContrast
