#pragma once
// Handle to a sequence: a timeline of tweens, nested sequences, intervals and
// callbacks that plays as one tween. Children are placed at build time and
// must be fresh tweens (never advanced, not in another sequence); once added,
// a child is driven only by its sequence and dies with it. A sequence can be
// built only until it starts (its first Update); later additions are ignored.
// A child's delay counts as part of its span on the timeline; infinite child
// loops count as one loop. Incremental loops of a sequence play as Restart.
// See TweenControls.h for the shared API and handle lifetime.

#include "engine/tween/Tween.h"
#include "engine/tween/TweenControls.h"

namespace engine {

class Sequence : public TweenControls<Sequence> {
 public:
  /// A null handle: inactive, every call a no-op.
  Sequence() = default;

  /// Places the tween at the current end of the sequence.
  Sequence Append(Tween tween) const;
  /// Places the tween at the start time of the last appended, joined or inserted element.
  Sequence Join(Tween tween) const;
  /// Places the tween at atSeconds from the sequence's start (after the sequence's own delay).
  Sequence Insert(float atSeconds, Tween tween) const;
  /// Extends the sequence by seconds of nothing.
  Sequence AppendInterval(float seconds) const;
  /// Delays everything placed so far by seconds.
  Sequence PrependInterval(float seconds) const;
  /// Calls callback when playback reaches the current end of the sequence.
  Sequence AppendCallback(TweenCallback callback) const;
  /// Calls callback when playback reaches atSeconds (in either direction of a yoyo).
  Sequence InsertCallback(float atSeconds, TweenCallback callback) const;

  /// The same sequence as a plain tween handle (to nest it in another sequence, or store it).
  operator Tween() const { return Tween(_manager, _id); }  // NOLINT(google-explicit-constructor)

 private:
  friend class TweenManager;
  Sequence(TweenManager* manager, TweenId id) : TweenControls(manager, id) {}
};

}  // namespace engine
