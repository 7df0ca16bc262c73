#pragma once
// Tweens: timed changes of a value through a getter and a setter.
//
// The model, in short: create a tween (To, FromTo, DelayedCall,
// CreateSequence), configure it through the returned handle, and the manager
// plays it from the next Update on. Update(scaledDt, unscaledDt) is called
// once per frame on the main thread; nothing moves between calls. Each tween
// advances by scaled or, with SetUpdate(true), unscaled time. A tween starts
// when its delay ends: the start value is read through the getter then (not
// at creation). Finished tweens are killed automatically. Handles are
// generational ids: a handle of a dead tween is a harmless no-op.
//
// Callbacks run synchronously inside Update, Kill and Complete. They may
// create, kill and complete any tween, this one included: a kill takes effect
// at once (no further callback of the killed tween runs, apart from its
// OnKill); storage is recycled only when the outermost manager call returns;
// tweens created during Update first advance on the next Update.
//
// Targets are opaque (`const void*`, never dereferenced) and tie tweens to
// the object they animate, so KillTarget and IsTweening are exact. The getter
// and setter typically capture that object: kill its tweens before it dies.
//
// Sections: creation, per-target and global control, frame update, settings.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenTypes.h"

namespace engine {

namespace detail {
struct TweenSlot;
struct TweenBlock;
}  // namespace detail

class TweenManager {
 public:
  TweenManager();
  /// Drops every tween without running callbacks; handles must not be used afterwards.
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // Creation -------------------------------------------------------------------

  /// Tweens from the getter's value at start to `end` over durationSeconds, writing through setter.
  template <TweenValue T>
  Tween To(std::type_identity_t<std::function<T()>> getter, std::type_identity_t<std::function<void(T)>> setter,
           T end, float durationSeconds);
  /// Tweens from `from` to `to` over durationSeconds, writing through setter (a virtual value tween).
  template <TweenValue T>
  Tween FromTo(std::type_identity_t<std::function<void(T)>> setter, T from, T to, float durationSeconds);
  /// Calls callback after seconds (once per loop if looped); by default on unscaled time.
  Tween DelayedCall(float seconds, TweenCallback callback, bool ignoreTimeScale = true);
  /// An empty sequence to fill with Append, Join, Insert and friends before the next Update.
  Sequence CreateSequence();

  // Per-target and global control ---------------------------------------------
  // These act on top-level tweens and sequences; a nested tween is reached
  // through its sequence (give the sequence the target).

  /// Kills the tweens tied to target (completing them first with complete); returns how many.
  int KillTarget(const void* target, bool complete = false);
  /// Completes the tweens tied to target; returns how many.
  int CompleteTarget(const void* target);
  /// True if a live, unfinished tween is tied to target (and, with onlyPlaying, not paused).
  bool IsTweening(const void* target, bool onlyPlaying = false) const;
  /// Kills every tween (completing each first with complete); returns how many top-level tweens died.
  int KillAll(bool complete = false);
  /// Live top-level tweens and sequences (nested tweens not counted).
  int ActiveCount() const { return _rootCount; }

  // Frame update ---------------------------------------------------------------

  /// Advances every playing tween by scaledDt or unscaledDt seconds (negative values count as 0). Not reentrant.
  void Update(float scaledDt, float unscaledDt);

  // Settings -------------------------------------------------------------------

  /// Ease given to new value tweens (default OutQuad).
  void SetDefaultEase(Ease ease) { _defaultEase = ease; }
  /// Ease given to new value tweens.
  Ease DefaultEase() const { return _defaultEase; }
  /// Pre-allocates storage for count tweens.
  void Reserve(int count);

 private:
  template <class>
  friend class TweenControls;
  friend class Tween;
  friend class Sequence;

  enum class GotoMode : std::uint8_t { Play, Finish };
  class BusyScope;

  detail::TweenSlot* Resolve(TweenId id) const;
  detail::TweenSlot& At(std::uint32_t index) const;
  TweenId Allocate();
  template <class T>
  TweenId CreateValueTween(std::function<T()> getter, std::function<void(T)> setter, const T* from, T to,
                           float durationSeconds);

  // Playback.
  void Drive(TweenId id, double position, GotoMode mode);
  void Goto(detail::TweenSlot& s, TweenId id, double position, GotoMode mode);
  void GotoTweener(detail::TweenSlot& s, TweenId id, double position, GotoMode mode);
  void GotoSequence(detail::TweenSlot& s, TweenId id, double position, GotoMode mode);
  bool MovePlayhead(detail::TweenSlot& s, TweenId id, double to);
  void Rewind(detail::TweenSlot& s);
  void Startup(detail::TweenSlot& s);
  void Apply(detail::TweenSlot& s, int loopIndex, float fraction);
  bool Fire(detail::TweenSlot& s, TweenId id, TweenCallback detail::TweenSlot::*callback);

  // Control behind the handles.
  void CompleteTween(TweenId id);
  void KillTween(TweenId id, bool complete);
  void RestartTween(TweenId id);
  void KillNow(TweenId id);
  void ProcessRequests(TweenId id);
  bool AddToSequence(TweenId sequence, float at, TweenId child);
  void AddCallbackToSequence(TweenId sequence, float at, TweenCallback callback);
  void Flush();

  std::vector<std::unique_ptr<detail::TweenBlock>> _blocks;
  std::vector<std::uint32_t> _free;     // slot indices ready for reuse
  std::vector<std::uint32_t> _dead;     // killed slots awaiting Flush
  std::vector<TweenId> _active;         // top-level tweens in creation order (may hold stale ids)
  std::size_t _slotCount = 0;
  int _rootCount = 0;
  int _busy = 0;
  bool _activeHasStale = false;
  Ease _defaultEase = Ease::OutQuad;
};

}  // namespace engine
