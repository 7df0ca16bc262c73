#pragma once
// How a root canvas maps reference units to screen pixels.
//
// With ScaleWithScreenSize (the default) a layout authored for the
// reference resolution (1125 × 2436, a portrait phone) keeps its proportions
// on any window: the scale factor is the log-average of the width and height
// ratios, weighted by MatchWidthOrHeight (0 = match width, 1 = match height,
// 0.5 = halfway). ConstantPixelSize uses a fixed factor instead.

#include <glm/vec2.hpp>

#include "engine/core/Component.h"

namespace engine {

/// How a canvas scaler picks its scale factor.
enum class CanvasScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

class CanvasScaler : public Component {
 public:
  /// The scale mode.
  CanvasScaleMode ScaleMode() const { return _mode; }
  void SetScaleMode(CanvasScaleMode mode) { _mode = mode; }
  /// The resolution layouts are authored for, in reference units (= pixels at scale 1).
  glm::vec2 ReferenceResolution() const { return _referenceResolution; }
  /// Sets the reference resolution; non-positive components are ignored.
  void SetReferenceResolution(glm::vec2 resolution);
  /// 0 matches the width, 1 the height, values between blend logarithmically.
  float MatchWidthOrHeight() const { return _match; }
  /// Sets the match weight (clamped to 0…1).
  void SetMatchWidthOrHeight(float match);
  /// Pixels per reference unit in ConstantPixelSize mode.
  float ConstantScaleFactor() const { return _constantScaleFactor; }
  /// Sets the constant factor; non-positive values are ignored.
  void SetConstantScaleFactor(float factor);

  /// Pixels per reference unit for a screen of screenSize pixels.
  float ComputeScaleFactor(glm::vec2 screenSize) const;

 private:
  glm::vec2 _referenceResolution{1125.0F, 2436.0F};
  float _match = 0.5F;
  float _constantScaleFactor = 1.0F;
  CanvasScaleMode _mode = CanvasScaleMode::ScaleWithScreenSize;
};

}  // namespace engine
