#pragma once
// Scales an interface element (or one of its children) to the shape of the
// screen: a screen wider for its height than the reference shape grows the
// element, a narrower one shrinks it.
//
// factor = (screen width / screen height) / (reference width / reference height),
// clamped to 0.5 … ClampScale, multiplies the target's local scale on all three
// axes when the component is enabled; disabling restores the scale the target
// had before, so enabling again never compounds. The screen is read once per
// enable. Main thread only.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

namespace Game::Scripts::Tools {

class UIScaleUtility : public engine::Component {
 public:
  /// Smallest scale factor.
  static constexpr float kMinScale = 0.5F;

  /// The screen shape the layout was made for, in pixels (default 1125 × 2436).
  glm::vec2 ReferenceResolution() const { return _referenceResolution; }
  /// Sets the reference shape; components that are not positive are ignored (and logged).
  void SetReferenceResolution(glm::vec2 resolution);
  /// Largest scale factor (default 1.7).
  float ClampScale() const { return _clampScale; }
  /// Sets the largest factor; values below kMinScale are raised to it (and logged).
  void SetClampScale(float clampScale);
  /// When true, a child is scaled instead of the element itself (default false).
  bool ScaleContent() const { return _scaleContent; }
  void SetScaleContent(bool scaleContent) { _scaleContent = scaleContent; }
  /// The child to scale when ScaleContent is on; when null, the element's first child.
  void SetContent(engine::GameObject* content) { _content = content; }

  /// The factor for a screen of screenSize pixels with the current settings.
  float ScaleFactor(glm::vec2 screenSize) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::GameObject* ResolveTarget() const;

  glm::vec2 _referenceResolution{1125.0F, 2436.0F};
  float _clampScale = 1.7F;
  bool _scaleContent = false;
  engine::Weak<engine::GameObject> _content;
  /// The object scaled by the last enable, and its scale before it.
  engine::Weak<engine::GameObject> _target;
  glm::vec3 _initScale{1.0F};
};

}  // namespace Game::Scripts::Tools
