/*
 * Maps normalised blend time to a weight, one formula per style; the polynomial eases run from 0
 * at t = 0 to 1 at t = 1.
 */
#include "engine/camera/CameraBlendDefinition.h"

#include <algorithm>

namespace engine {

float CameraBlendDefinition::Evaluate(float t) const {
  t = std::clamp(t, 0.0F, 1.0F);
  switch (m_Style) {
    case Style::Cut:
      return 1.0F;
    case Style::Linear:
      return t;
    case Style::EaseInOut:
      return t * t * (3.0F - 2.0F * t);
    case Style::EaseIn:
      // Slow start, straight finish.
      return t * t * (2.0F - t);
    case Style::EaseOut:
      // EaseIn mirrored, with a straight start and slow finish: t = 0.5 gives 0.625 against
      // EaseIn's 0.375.
      return t * (1.0F + t - t * t);
    case Style::HardIn:
      return t * t * t;
    case Style::HardOut: {
      const float u = 1.0F - t;
      return 1.0F - u * u * u;
    }
    case Style::Custom:
      return m_CustomCurve ? std::clamp(m_CustomCurve(t), 0.0F, 1.0F) : t;
  }
  return t;
}

}  // namespace engine
