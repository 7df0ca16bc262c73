/*
 * Gives the mask's object a rect transform, whose rect bounds the clipping.
 */
#include "engine/ui/Mask.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Mask::Awake() { RectTransform::Require(GetGameObject()); }

}  // namespace engine
