#pragma once
// Handle to one tween (a value tween or a delayed call) of a TweenManager.
// See TweenControls.h for the shared API and handle lifetime.

#include "engine/tween/TweenControls.h"

namespace engine {

class Tween : public TweenControls<Tween> {
 public:
  /// A null handle: inactive, every call a no-op.
  Tween() = default;

  /// The end value becomes start + end (rotations: start * end), resolved when the tween starts. Ignored once started.
  Tween SetRelative(bool relative = true) const;
  /// Rounds float and vector values to whole units before they are set (ints always are).
  Tween SetSnapping(bool snapping = true) const;

 private:
  friend class TweenManager;
  friend class Sequence;
  Tween(TweenManager* manager, TweenId id) : TweenControls(manager, id) {}
};

}  // namespace engine
