#pragma once
// The part of the tween handle API that plain tweens and sequences share.
// Self is the handle type (Tween or Sequence), so settings chain:
//   manager.To(...).SetEase(Ease::OutBack).SetDelay(0.2F).OnComplete(done);
//
// Sections: settings, callbacks, control, queries.
//
// A handle is a generational id plus its manager; copying it is cheap and all
// copies name the same tween. Once the tween is killed (or auto-killed after
// completing) every call is a no-op and every query reports an inactive tween.
// A handle must not be used after its TweenManager is destroyed. Main thread only.

#include "engine/tween/Ease.h"
#include "engine/tween/EaseCurve.h"
#include "engine/tween/TweenTypes.h"

namespace engine {

class TweenManager;

namespace detail {
struct TweenSlot;
}

template <class Self>
class TweenControls {
 public:
  // Settings -------------------------------------------------------------------
  // Configure a tween before adding it to a sequence: the sequence lays out its
  // children by their delay, duration and loops at the time they are added.

  /// Uses a built-in ease (tweens default to the manager's default ease, sequences to Linear).
  Self SetEase(Ease ease) const;
  /// Uses a custom ease function, called with linear progress in [0, 1]; an empty function restores Linear.
  Self SetEase(EaseFunction ease) const;
  /// Uses a keyframed curve as the ease (the curve is copied).
  Self SetEase(const EaseCurve& curve) const;
  /// Seconds to wait before starting; the start value is captured when the delay ends. Ignored once started.
  Self SetDelay(float seconds) const;
  /// Plays `loops` times (-1 or any negative: forever; 0 counts as 1) in the given style.
  Self SetLoops(int loops, LoopType type = LoopType::Restart) const;
  /// With true the tween advances by unscaled (real) time, ignoring the time scale. Not for nested tweens.
  Self SetUpdate(bool ignoreTimeScale) const;
  /// With false the tween stays alive (complete, inactive for IsTweening) after finishing until killed. Default true.
  Self SetAutoKill(bool autoKill) const;
  /// Ties the tween to an opaque target for TweenManager::KillTarget and IsTweening; never dereferenced.
  Self SetTarget(const void* target) const;

  // Callbacks ------------------------------------------------------------------
  // Each replaces the previous handler of its kind. Order within a step:
  // OnStart (once, when the delay ends), OnUpdate, OnStepComplete (per loop
  // finished), OnComplete (once per pass to the end), OnKill (once, last).

  /// Called once when the tween starts (after its delay, after the start value is captured).
  Self OnStart(TweenCallback callback) const;
  /// Called after every step that changed the value.
  Self OnUpdate(TweenCallback callback) const;
  /// Called each time a loop finishes, the last one included.
  Self OnStepComplete(TweenCallback callback) const;
  /// Called when the tween reaches its end (not when it is killed without completing).
  Self OnComplete(TweenCallback callback) const;
  /// Called when the tween dies: killed, auto-killed after completing, or killed with its parent sequence.
  Self OnKill(TweenCallback callback) const;

  // Control --------------------------------------------------------------------
  // A tween nested in a sequence belongs to it: these do nothing on one.
  // Called from inside the tween's own callbacks, Complete, Kill(true) and
  // Restart take effect when the current step of the tween ends.

  /// Stops advancing the tween until Play.
  void Pause() const;
  /// Resumes a paused tween.
  void Play() const;
  /// Jumps back to the start values (no callbacks) and plays again; start values are not captured again.
  void Restart() const;
  /// Jumps to the end (for infinite loops: the end of the current loop), firing the remaining callbacks.
  void Complete() const;
  /// Kills the tween; with complete it first jumps to the end and fires OnComplete. OnKill fires either way.
  void Kill(bool complete = false) const;

  // Queries ----------------------------------------------------------------------

  /// True until the tween is killed or auto-killed.
  bool IsActive() const;
  /// True while active, not paused and not complete.
  bool IsPlaying() const;
  /// True once the tween has reached its end (and was kept alive with SetAutoKill(false)).
  bool IsComplete() const;
  /// True for a tween added to a sequence.
  bool IsNested() const;
  /// Seconds played, excluding the delay; within the current loop when includeLoops is false. 0 when inactive.
  float Elapsed(bool includeLoops = true) const;
  /// Seconds of one loop, or of all loops (infinity for infinite loops), excluding the delay. 0 when inactive.
  float Duration(bool includeLoops = true) const;
  /// Seconds of delay. 0 when inactive.
  float Delay() const;
  /// Loops finished so far. 0 when inactive.
  int CompletedLoops() const;
  /// The loop count as set (-1: infinite). 0 when inactive.
  int Loops() const;
  /// The target given to SetTarget, or nullptr.
  const void* Target() const;
  /// The generational id (null for a default handle).
  TweenId Id() const { return _id; }

  /// Two handles are equal when they name the same tween of the same manager.
  friend bool operator==(const TweenControls& a, const TweenControls& b) {
    return a._manager == b._manager && a._id == b._id;
  }

 protected:
  TweenControls() = default;
  TweenControls(TweenManager* manager, TweenId id) : _manager(manager), _id(id) {}

  /// The live slot, or nullptr for a stale or null handle.
  detail::TweenSlot* Slot() const;
  Self Me() const { return static_cast<const Self&>(*this); }

  TweenManager* _manager = nullptr;
  TweenId _id;
};

}  // namespace engine
