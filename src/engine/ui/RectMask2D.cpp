/*
 * Ensures the object has a RectTransform when the mask awakes.
 */
#include "engine/ui/RectMask2D.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void RectMask2D::Awake() { RectTransform::Require(GetGameObject()); }

}  // namespace engine
