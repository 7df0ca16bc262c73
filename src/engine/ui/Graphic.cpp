/*
 * Ties a graphic to its object's rect transform and canvas, and supplies the default hit test and
 * colour for subclasses.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Graphic::Awake() { RectTransform::Require(GetGameObject()); }

RectTransform& Graphic::GetRectTransform() const { return RectTransform::Require(GetGameObject()); }

Canvas* Graphic::GetCanvas() const { return GetGameObject().GetComponentInParent<Canvas>(); }

bool Graphic::IsRaycastLocationValid(glm::vec2 /*localPoint*/) const { return true; }

// Only alpha takes the group factor: alphas 0.8 and 0.5 in a group at 0.5 give 0.2.
glm::vec4 Graphic::DrawColor(const GraphicDrawContext& context) const {
  glm::vec4 c = _color * _tint;
  c.a *= context.GroupAlpha;
  return c;
}

}  // namespace engine
