/*
 * Writes two value options into a tween's slot; null or stale handles change nothing, and relative
 * is refused once started.
 */
#include "engine/tween/Tween.h"

#include "engine/tween/TweenManager.h"
#include "engine/tween/detail/TweenSlot.h"

namespace engine {

Tween Tween::SetRelative(bool relative) const {
  detail::TweenSlot* s = Slot();
  if (s != nullptr && !s->started) s->relative = relative;
  return *this;
}

Tween Tween::SetSnapping(bool snapping) const {
  if (detail::TweenSlot* s = Slot()) s->snapping = snapping;
  return *this;
}

}  // namespace engine
