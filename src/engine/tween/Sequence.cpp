/*
 * Builds a sequence's timeline by giving children start times. The duration field marks the end,
 * where appends go, and lastInsert the start that Join reuses. Each method checks Buildable first
 * and returns the same handle, so calls chain and a refused addition passes silently.
 */
#include "engine/tween/Sequence.h"

#include <utility>

#include "engine/tween/TweenManager.h"
#include "engine/tween/detail/TweenSlot.h"

namespace engine {

namespace {

// A sequence accepts additions only while it is a fresh top-level sequence.
detail::TweenSlot* Buildable(detail::TweenSlot* s) {
  return (s != nullptr && s->kind == detail::TweenKind::Sequence && !s->nested && !s->started) ? s : nullptr;
}

}  // namespace

Sequence Sequence::Append(Tween tween) const {
  // The id is handed to this sequence's manager, so a tween of another manager is ignored.
  if (detail::TweenSlot* s = Buildable(Slot()); s != nullptr && tween._manager == _manager) {
    _manager->AddToSequence(_id, s->duration, tween._id);
  }
  return *this;
}

Sequence Sequence::Join(Tween tween) const {
  if (detail::TweenSlot* s = Buildable(Slot()); s != nullptr && tween._manager == _manager) {
    _manager->AddToSequence(_id, s->lastInsert, tween._id);
  }
  return *this;
}

Sequence Sequence::Insert(float atSeconds, Tween tween) const {
  if (Buildable(Slot()) != nullptr && tween._manager == _manager) _manager->AddToSequence(_id, atSeconds, tween._id);
  return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
  if (detail::TweenSlot* s = Buildable(Slot()); s != nullptr && seconds > 0.0F) {
    // The gap counts as the last element: at duration 2, an interval of 1 makes a following Join
    // start at 2 and an Append at 3.
    s->lastInsert = s->duration;
    s->duration += seconds;
  }
  return *this;
}

Sequence Sequence::PrependInterval(float seconds) const {
  if (detail::TweenSlot* s = Buildable(Slot()); s != nullptr && seconds > 0.0F) {
    // Existing entries move back to make room: with 1.5 seconds, a start of 2 becomes 3.5.
    for (detail::SequenceEntry& e : s->entries) e.start += seconds;
    s->duration += seconds;
    // A following Join starts at 0, together with the new gap.
    s->lastInsert = 0.0F;
  }
  return *this;
}

Sequence Sequence::AppendCallback(TweenCallback callback) const {
  if (detail::TweenSlot* s = Buildable(Slot())) _manager->AddCallbackToSequence(_id, s->duration, std::move(callback));
  return *this;
}

Sequence Sequence::InsertCallback(float atSeconds, TweenCallback callback) const {
  if (Buildable(Slot()) != nullptr) _manager->AddCallbackToSequence(_id, atSeconds, std::move(callback));
  return *this;
}

}  // namespace engine
