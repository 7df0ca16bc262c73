/*
 * Turns handle calls into reads and writes of the tween's slot, looked up afresh from the id, so a
 * stale handle finds nullptr and does nothing. Settings store their value and return the handle;
 * TweenManager reads the slot later, when it starts or steps the tween. Pause and Play only flip a
 * flag, while Restart, Complete and Kill go through the manager because they can write values, run
 * callbacks or end the tween. Delay and loops are refused on a nested tween, since its parent's
 * layout was computed from them.
 */
#include "engine/tween/TweenControls.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/detail/TweenSlot.h"

namespace engine {

template <class Self>
detail::TweenSlot* TweenControls<Self>::Slot() const {
  return _manager != nullptr ? _manager->Resolve(_id) : nullptr;
}

// Settings -------------------------------------------------------------------------

template <class Self>
Self TweenControls<Self>::SetEase(Ease ease) const {
  // Clearing hasCustomEase is what brings the built-in ease back: EaseAt prefers the custom
  // function while the flag is set.
  if (detail::TweenSlot* s = Slot()) {
    s->ease = ease;
    s->customEase = nullptr;
    s->hasCustomEase = false;
  }
  return Me();
}

template <class Self>
Self TweenControls<Self>::SetEase(EaseFunction ease) const {
  if (detail::TweenSlot* s = Slot()) {
    if (!ease) s->ease = Ease::Linear;
    // Read before the move below, after which ease can no longer be tested reliably.
    s->hasCustomEase = static_cast<bool>(ease);
    s->customEase = std::move(ease);
  }
  return Me();
}

template <class Self>
Self TweenControls<Self>::SetEase(const EaseCurve& curve) const {
  return SetEase(EaseFunction([curve](float t) { return curve.Evaluate(t); }));
}

template <class Self>
Self TweenControls<Self>::SetDelay(float seconds) const {
  detail::TweenSlot* s = Slot();
  // A nested tween's place on its sequence's timeline is fixed when it is added.
  if (s != nullptr && !s->started && !s->nested) s->delay = seconds > 0.0F ? seconds : 0.0F;
  return Me();
}

// Stored as -1 for forever, otherwise at least 1: -5 becomes -1, 0 becomes 1, 3 stays 3. There is
// no started check, so a playing tween uses the new count from its next step.
template <class Self>
Self TweenControls<Self>::SetLoops(int loops, LoopType type) const {
  detail::TweenSlot* s = Slot();
  if (s != nullptr && !s->nested) {
    s->loops = loops < 0 ? -1 : std::max(loops, 1);
    s->loopType = type;
  }
  return Me();
}

template <class Self>
Self TweenControls<Self>::SetUpdate(bool ignoreTimeScale) const {
  if (detail::TweenSlot* s = Slot()) s->unscaled = ignoreTimeScale;
  return Me();
}

template <class Self>
Self TweenControls<Self>::SetAutoKill(bool autoKill) const {
  if (detail::TweenSlot* s = Slot()) s->autoKill = autoKill;
  return Me();
}

template <class Self>
Self TweenControls<Self>::SetTarget(const void* target) const {
  if (detail::TweenSlot* s = Slot()) s->target = target;
  return Me();
}

// Callbacks ------------------------------------------------------------------------

namespace {

// An empty callback clears the handler. hasOnUpdate mirrors onUpdate so that a step can test a
// plain bool; it has to be set before the move empties callback.
void SetCallback(detail::TweenSlot* s, TweenCallback detail::TweenSlot::*member, TweenCallback callback) {
  if (s == nullptr) return;
  if (member == &detail::TweenSlot::onUpdate) s->hasOnUpdate = static_cast<bool>(callback);
  s->*member = std::move(callback);
  ++s->callbackEdits;
}

}  // namespace

template <class Self>
Self TweenControls<Self>::OnStart(TweenCallback callback) const {
  SetCallback(Slot(), &detail::TweenSlot::onStart, std::move(callback));
  return Me();
}

template <class Self>
Self TweenControls<Self>::OnUpdate(TweenCallback callback) const {
  SetCallback(Slot(), &detail::TweenSlot::onUpdate, std::move(callback));
  return Me();
}

template <class Self>
Self TweenControls<Self>::OnStepComplete(TweenCallback callback) const {
  SetCallback(Slot(), &detail::TweenSlot::onStepComplete, std::move(callback));
  return Me();
}

template <class Self>
Self TweenControls<Self>::OnComplete(TweenCallback callback) const {
  SetCallback(Slot(), &detail::TweenSlot::onComplete, std::move(callback));
  return Me();
}

template <class Self>
Self TweenControls<Self>::OnKill(TweenCallback callback) const {
  SetCallback(Slot(), &detail::TweenSlot::onKill, std::move(callback));
  return Me();
}

// Control --------------------------------------------------------------------------

template <class Self>
void TweenControls<Self>::Pause() const {
  // Update passes over a paused tween, but Complete, Restart and Kill still act on it.
  detail::TweenSlot* s = Slot();
  if (s != nullptr && !s->nested) s->paused = true;
}

template <class Self>
void TweenControls<Self>::Play() const {
  detail::TweenSlot* s = Slot();
  if (s != nullptr && !s->nested) s->paused = false;
}

template <class Self>
void TweenControls<Self>::Restart() const {
  if (_manager != nullptr) _manager->RestartTween(_id);
}

template <class Self>
void TweenControls<Self>::Complete() const {
  if (_manager != nullptr) _manager->CompleteTween(_id);
}

template <class Self>
void TweenControls<Self>::Kill(bool complete) const {
  if (_manager != nullptr) _manager->KillTween(_id, complete);
}

// Queries --------------------------------------------------------------------------

template <class Self>
bool TweenControls<Self>::IsActive() const {
  return Slot() != nullptr;
}

template <class Self>
bool TweenControls<Self>::IsPlaying() const {
  // Also true during the delay, since started is not consulted.
  const detail::TweenSlot* s = Slot();
  return s != nullptr && !s->paused && !s->complete;
}

template <class Self>
bool TweenControls<Self>::IsComplete() const {
  const detail::TweenSlot* s = Slot();
  return s != nullptr && s->complete;
}

template <class Self>
bool TweenControls<Self>::IsNested() const {
  const detail::TweenSlot* s = Slot();
  return s != nullptr && s->nested;
}

// Works from position, which includes the delay. With delay 1, duration 2, four loops and position
// 6, played is 5: the result is 5 over all loops and 5 - 2 * 2 = 1 within the current one. The max
// holds it at 0 during the delay.
template <class Self>
float TweenControls<Self>::Elapsed(bool includeLoops) const {
  const detail::TweenSlot* s = Slot();
  if (s == nullptr) return 0.0F;
  const double played = std::max(0.0, s->position - static_cast<double>(s->delay));
  if (includeLoops) return static_cast<float>(std::min(played, static_cast<double>(Duration(true))));
  const auto d = static_cast<double>(s->duration);
  // At the exact end the remainder would be 0, so a complete tween reports its whole loop instead.
  // The test also keeps a zero duration away from the division.
  if (d <= 0.0 || s->complete) return s->duration;
  return static_cast<float>(played - std::floor(played / d) * d);
}

// Infinity is returned before the product, which would be negative with loops at -1. A 2 second
// tween with 3 loops gives 6.
template <class Self>
float TweenControls<Self>::Duration(bool includeLoops) const {
  const detail::TweenSlot* s = Slot();
  if (s == nullptr) return 0.0F;
  if (!includeLoops) return s->duration;
  if (s->loops < 0) return std::numeric_limits<float>::infinity();
  return s->duration * static_cast<float>(s->loops);
}

template <class Self>
float TweenControls<Self>::Delay() const {
  const detail::TweenSlot* s = Slot();
  return s != nullptr ? s->delay : 0.0F;
}

template <class Self>
int TweenControls<Self>::CompletedLoops() const {
  const detail::TweenSlot* s = Slot();
  return s != nullptr ? s->completedLoops : 0;
}

template <class Self>
int TweenControls<Self>::Loops() const {
  const detail::TweenSlot* s = Slot();
  return s != nullptr ? s->loops : 0;
}

template <class Self>
const void* TweenControls<Self>::Target() const {
  const detail::TweenSlot* s = Slot();
  return s != nullptr ? s->target : nullptr;
}

// The members are defined in this source file, so both handle types are instantiated here for
// other files to link against.
template class TweenControls<Tween>;
template class TweenControls<Sequence>;

}  // namespace engine
