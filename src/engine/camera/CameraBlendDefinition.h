#pragma once
// How the camera brain moves from one live virtual camera to the next.

#include <functional>

namespace engine {

struct CameraBlendDefinition {
  /// Shape of the blend over its duration.
  enum class Style { Cut, EaseInOut, EaseIn, EaseOut, HardIn, HardOut, Linear, Custom };

  /// The blend's shape.
  Style m_Style = Style::EaseInOut;  // NOLINT(readability-identifier-naming): the camera system's field names
  /// Duration in seconds (ignored for Cut).
  float m_Time = 2.0F;  // NOLINT(readability-identifier-naming)
  /// Weight curve 0…1 → 0…1 used by Style::Custom (linear when empty).
  std::function<float(float)> m_CustomCurve;  // NOLINT(readability-identifier-naming)

  /// Blend weight at normalised time t (clamped to 0…1).
  float Evaluate(float t) const;
  /// Duration in seconds; 0 for a cut.
  float BlendTime() const { return m_Style == Style::Cut ? 0.0F : (m_Time > 0.0F ? m_Time : 0.0F); }
};

}  // namespace engine
