/*
 * The setters drop or clamp bad input, so once ComputeScaleFactor has checked the screen size, its
 * divisions and logarithms work on positive values. ConstantPixelSize returns before that check
 * and ignores the screen.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CanvasScaler::SetReferenceResolution(glm::vec2 resolution) {
  if (resolution.x > 0.0F && resolution.y > 0.0F) _referenceResolution = resolution;
}

void CanvasScaler::SetMatchWidthOrHeight(float match) { _match = std::clamp(match, 0.0F, 1.0F); }

void CanvasScaler::SetConstantScaleFactor(float factor) {
  if (factor > 0.0F) _constantScaleFactor = factor;
}

float CanvasScaler::ComputeScaleFactor(glm::vec2 screenSize) const {
  if (_mode == CanvasScaleMode::ConstantPixelSize) return _constantScaleFactor;
  if (screenSize.x <= 0.0F || screenSize.y <= 0.0F) return 1.0F;
  // Averaging in log space makes doubling one side and halving the other cancel out.
  const float logWidth = std::log2(screenSize.x / _referenceResolution.x);
  const float logHeight = std::log2(screenSize.y / _referenceResolution.y);
  // For 2250 × 2436 against 1125 × 2436 the logs are 1 and 0, so a match of 0.5 gives 2^0.5, about
  // 1.41.
  return std::exp2(logWidth + (logHeight - logWidth) * _match);
}

}  // namespace engine
