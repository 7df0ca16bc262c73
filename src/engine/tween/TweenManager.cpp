/*
 * Stores tweens in reusable slots and advances them once per frame. Update hands each root tween
 * to Drive, which calls Goto to place it at a position in seconds (delay included); a sequence
 * does the same to its children through MovePlayhead. A step captures start values if needed,
 * finds the loop, writes the value, then fires callbacks. Callbacks may create, kill or restart
 * tweens, so code compares generations after running one, BusyScope postpones slot reuse, and
 * requests made on a tween during its own step wait until that step ends.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include <glm/ext/quaternion_exponential.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/tween/detail/TweenSlot.h"

namespace engine {

namespace detail {

inline constexpr std::uint32_t kBlockSize = 256;

// Slots live in fixed blocks so that a slot never moves: callbacks run while
// the manager holds references into its slot, and a callback may create
// tweens (and so new blocks) at any time.
struct TweenBlock {
  std::array<TweenSlot, kBlockSize> slots;
};

}  // namespace detail

namespace {

using detail::TweenKind;
using detail::TweenSlot;

// Float sums of frame times land a hair short of exact ends (three frames of
// 0.1F fall 7.5e-9 s short of 0.3F); a microsecond of slack finishes them on time.
constexpr double kTimeEpsilon = 1e-6;

// Picks the tag that Apply later switches on to find the matching setter type. A new value type
// needs a tag here, a Pack overload, a case in Apply and its own instantiations of To and FromTo.
template <class T>
constexpr TweenKind KindOf() {
  if constexpr (std::is_same_v<T, float>) return TweenKind::Float;
  if constexpr (std::is_same_v<T, int>) return TweenKind::Int;
  if constexpr (std::is_same_v<T, glm::vec2>) return TweenKind::Vec2;
  if constexpr (std::is_same_v<T, glm::vec3>) return TweenKind::Vec3;
  if constexpr (std::is_same_v<T, glm::vec4>) return TweenKind::Vec4;
  if constexpr (std::is_same_v<T, glm::quat>) return TweenKind::Quat;
}

// Values are held as a vec4 whatever their type, so one interpolation path serves them all; unused
// components stay 0.
glm::vec4 Pack(float v) { return {v, 0.0F, 0.0F, 0.0F}; }
glm::vec4 Pack(int v) { return {static_cast<float>(v), 0.0F, 0.0F, 0.0F}; }
glm::vec4 Pack(const glm::vec2& v) { return {v.x, v.y, 0.0F, 0.0F}; }
glm::vec4 Pack(const glm::vec3& v) { return {v.x, v.y, v.z, 0.0F}; }
glm::vec4 Pack(const glm::vec4& v) { return v; }
glm::vec4 Pack(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }

// Components are assigned by name, so the result does not depend on the order in which glm stores
// or constructs a quaternion. Pack for quat uses the same x, y, z, w layout.
glm::quat UnpackQuat(const glm::vec4& v) {
  glm::quat q(1.0F, 0.0F, 0.0F, 0.0F);
  q.x = v.x;
  q.y = v.y;
  q.z = v.z;
  q.w = v.w;
  return q;
}

float EaseAt(const TweenSlot& s, float progress) {
  return s.hasCustomEase ? s.customEase(progress) : EvaluateEase(s.ease, progress);
}

// Total length with the delay counted once: delay 0.5, duration 2 and 3 loops give 6.5. Needs a
// finite loop count, which is why AddToSequence replaces -1 before calling it.
double SpanOf(const TweenSlot& s) {
  return static_cast<double>(s.delay) + static_cast<double>(s.duration) * static_cast<double>(s.loops);
}

// Result of locating a position in a tween's loops. In Play mode position is the one asked for; in
// Finish mode it is the exact end of the loop being finished, and the caller stores it back in the
// slot.
struct LoopState {
  int loopIndex = 0;
  float fraction = 0.0F;  // progress within the loop, 0 to 1
  bool reachedEnd = false;
  double position = 0.0;
};

LoopState LocateSlow(const TweenSlot& s, double position, bool finish, int loops) {
  LoopState out;
  out.position = position;
  const auto d = static_cast<double>(s.duration);
  if (finish) {
    int last = loops - 1;
    // An endless tween finishes the loop it is in, or the first one if it has not started. With
    // delay 0.5, duration 2 and position 5.5, t is 5, so last is 2 and the final position becomes
    // 0.5 + 2 * 3 = 6.5. The cap at 2.0e9 keeps the cast within int range.
    if (loops < 0) {
      last = 0;
      if (d > 0.0 && s.started) {
        const double t = std::max(0.0, s.position - static_cast<double>(s.delay));
        last = static_cast<int>(std::min(std::floor((t + kTimeEpsilon) / d), 2.0e9));
      }
    }
    out.loopIndex = std::max(last, 0);
    out.fraction = 1.0F;
    out.reachedEnd = true;
    out.position = static_cast<double>(s.delay) + d * static_cast<double>(out.loopIndex + 1);
    return out;
  }
  const double t = position - static_cast<double>(s.delay);
  // A zero duration goes straight to its end, even with endless loops, and so never reaches the
  // divisions by d.
  if (d <= 0.0) {
    out.loopIndex = loops > 0 ? loops - 1 : 0;
    out.fraction = 1.0F;
    out.reachedEnd = true;
  } else if (loops > 0 && t + kTimeEpsilon >= d * static_cast<double>(loops)) {
    out.loopIndex = loops - 1;
    out.fraction = 1.0F;
    out.reachedEnd = true;
  } else {
    // The slack can round up into a loop that begins a hair later. With d = 1 and t = 1.9999995,
    // index is 2 and t - index * d is slightly negative, so the clamp makes the fraction 0.
    const double index = std::min(std::floor((t + kTimeEpsilon) / d), 2.0e9);
    out.loopIndex = std::max(static_cast<int>(index), 0);
    out.fraction = static_cast<float>(std::clamp((t - index * d) / d, 0.0, 1.0));
  }
  return out;
}

// Where `position` falls in a started tween's loops; the loop is remembered
// in s.loopIndex. Finish mode ends the last loop, which for infinite loops is
// the one now playing.
LoopState Locate(TweenSlot& s, double position, bool finish, int loops) {
  const auto d = static_cast<double>(s.duration);
  if (!finish && d > 0.0) {
    // Most steps stay inside the loop of the previous step: no division, no floor.
    const double local = position - (static_cast<double>(s.delay) + d * static_cast<double>(s.loopIndex));
    // Needs no check against the loop count: being short of the remembered loop's end also means
    // being short of the tween's end. With d = 0.5, no delay and loopIndex 3, position 1.6 gives
    // local 0.1 and fraction 0.2.
    if (local >= 0.0 && local + kTimeEpsilon < d) {
      LoopState out;
      out.position = position;
      out.loopIndex = s.loopIndex;
      out.fraction = std::min(static_cast<float>(local) * s.invDuration, 1.0F);
      return out;
    }
  }
  const LoopState out = LocateSlow(s, position, finish, loops);
  s.loopIndex = out.loopIndex;
  return out;
}

}  // namespace

// Counts nested manager calls; storage of killed tweens is recycled only when
// the outermost one returns, so no slot disappears under a running callback.
class TweenManager::BusyScope {
 public:
  explicit BusyScope(TweenManager& manager) : _manager(manager) { ++_manager._busy; }
  // The counter reaches 0 before Flush runs, and Flush raises it again for its own work.
  ~BusyScope() {
    if (--_manager._busy == 0) _manager.Flush();
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  TweenManager& _manager;
};

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

// Storage ------------------------------------------------------------------------

TweenSlot& TweenManager::At(std::uint32_t index) const {
  // Slot 600 is entry 88 of block 2. The index must be below _slotCount, which Resolve checks for
  // ids coming from outside.
  return _blocks[index / detail::kBlockSize]->slots[index % detail::kBlockSize];
}

// The one test of whether an id is still valid. Generation 0 marks the null id, and KillNow
// changes the slot's generation, so ids from before a kill stop matching even after the slot is
// reused.
TweenSlot* TweenManager::Resolve(TweenId id) const {
  if (id.generation == 0 || id.index >= _slotCount) return nullptr;
  TweenSlot& s = At(id.index);
  return (s.live && s.generation == id.generation) ? &s : nullptr;
}

// Prefers the slot freed last and grows by a block only when none is free. The new tween enters
// the active list as a root; AddToSequence takes it out of the root count if it becomes a child.
TweenId TweenManager::Allocate() {
  std::uint32_t index = 0;
  if (!_free.empty()) {
    index = _free.back();
    _free.pop_back();
  } else {
    if (_slotCount == _blocks.size() * detail::kBlockSize) _blocks.push_back(std::make_unique<detail::TweenBlock>());
    index = static_cast<std::uint32_t>(_slotCount++);
  }
  TweenSlot& s = At(index);
  s.live = true;
  const TweenId id{index, s.generation};
  _active.push_back(id);
  ++_rootCount;
  return id;
}

// Grows storage ahead of time without handing out slots: Reserve(300) leaves at least two blocks,
// 512 slots, while _slotCount stays as it is.
void TweenManager::Reserve(int count) {
  if (count <= 0) return;
  const auto wanted = static_cast<std::size_t>(count);
  while (_blocks.size() * detail::kBlockSize < wanted) _blocks.push_back(std::make_unique<detail::TweenBlock>());
  _active.reserve(wanted);
  _free.reserve(wanted);
  _dead.reserve(wanted);
}

void TweenManager::Flush() {
  // Resetting a slot destroys its stored functions, and whatever they captured may call the
  // manager from a destructor. The raised counter keeps such a call from starting a second Flush,
  // and the loop picks up anything it adds to _dead.
  ++_busy;
  while (!_dead.empty()) {
    const std::uint32_t index = _dead.back();
    _dead.pop_back();
    TweenSlot& s = At(index);
    const std::uint32_t generation = s.generation;
    s = TweenSlot{};
    // The generation must outlive the reset, or old handles could match the slot's next tween.
    s.generation = generation;
    _free.push_back(index);
  }
  --_busy;
}

// Creation -----------------------------------------------------------------------

template <class T>
TweenId TweenManager::CreateValueTween(std::function<T()> getter, std::function<void(T)> setter, const T* from,
                                       T to, float durationSeconds) {
  // Only records the request: unless from is given, the start value is read through the getter in
  // Startup, when the delay has passed. A negative duration is stored as 0, which makes the tween
  // jump to its end on its first step.
  const TweenId id = Allocate();
  TweenSlot& s = At(id.index);
  s.kind = KindOf<T>();
  s.ease = _defaultEase;
  s.duration = durationSeconds > 0.0F ? durationSeconds : 0.0F;
  s.setter.template emplace<std::function<void(T)>>(std::move(setter));
  s.getter.template emplace<std::function<T()>>(std::move(getter));
  if (from != nullptr) {
    s.hasFrom = true;
    s.from = Pack(*from);
  }
  s.to = Pack(to);
  return id;
}

template <TweenValue T>
Tween TweenManager::To(std::type_identity_t<std::function<T()>> getter,
                       std::type_identity_t<std::function<void(T)>> setter, T end, float durationSeconds) {
  return Tween(this, CreateValueTween<T>(std::move(getter), std::move(setter), nullptr, end, durationSeconds));
}

template <TweenValue T>
Tween TweenManager::FromTo(std::type_identity_t<std::function<void(T)>> setter, T from, T to,
                           float durationSeconds) {
  return Tween(this, CreateValueTween<T>({}, std::move(setter), &from, to, durationSeconds));
}

// The templates are defined in this source file, so the supported value types are exactly those
// instantiated here.
template Tween TweenManager::To<float>(std::function<float()>, std::function<void(float)>, float, float);
template Tween TweenManager::To<int>(std::function<int()>, std::function<void(int)>, int, float);
template Tween TweenManager::To<glm::vec2>(std::function<glm::vec2()>, std::function<void(glm::vec2)>, glm::vec2,
                                           float);
template Tween TweenManager::To<glm::vec3>(std::function<glm::vec3()>, std::function<void(glm::vec3)>, glm::vec3,
                                           float);
template Tween TweenManager::To<glm::vec4>(std::function<glm::vec4()>, std::function<void(glm::vec4)>, glm::vec4,
                                           float);
template Tween TweenManager::To<glm::quat>(std::function<glm::quat()>, std::function<void(glm::quat)>, glm::quat,
                                           float);
template Tween TweenManager::FromTo<float>(std::function<void(float)>, float, float, float);
template Tween TweenManager::FromTo<int>(std::function<void(int)>, int, int, float);
template Tween TweenManager::FromTo<glm::vec2>(std::function<void(glm::vec2)>, glm::vec2, glm::vec2, float);
template Tween TweenManager::FromTo<glm::vec3>(std::function<void(glm::vec3)>, glm::vec3, glm::vec3, float);
template Tween TweenManager::FromTo<glm::vec4>(std::function<void(glm::vec4)>, glm::vec4, glm::vec4, float);
template Tween TweenManager::FromTo<glm::quat>(std::function<void(glm::quat)>, glm::quat, glm::quat, float);

// Built as a tween that animates nothing, with the wait as its duration. DelayedCall(2, f) with
// three loops calls f at 2, 4 and 6 seconds.
Tween TweenManager::DelayedCall(float seconds, TweenCallback callback, bool ignoreTimeScale) {
  const TweenId id = Allocate();
  TweenSlot& s = At(id.index);
  s.kind = TweenKind::Interval;
  s.duration = seconds > 0.0F ? seconds : 0.0F;
  s.unscaled = ignoreTimeScale;
  // The call sits in OnStepComplete so that a looped delayed call fires every
  // loop and OnComplete stays free for the caller.
  s.onStepComplete = std::move(callback);
  return Tween(this, id);
}

Sequence TweenManager::CreateSequence() {
  const TweenId id = Allocate();
  At(id.index).kind = TweenKind::Sequence;
  return Sequence(this, id);
}

// Moves an untouched root tween under a sequence that has not started; false means nothing
// changed. Refusing a nested sequence as the receiver keeps its span on its own parent's timeline
// correct and also rules out cycles: once A is inside B, B cannot be added to A.
bool TweenManager::AddToSequence(TweenId sequence, float at, TweenId child) {
  TweenSlot* q = Resolve(sequence);
  TweenSlot* c = Resolve(child);
  if (q == nullptr || c == nullptr || sequence == child) return false;
  if (q->kind != TweenKind::Sequence || q->nested || q->started) return false;
  if (c->nested || c->started || c->position != 0.0) return false;

  // An endless child would have no span to lay out, so it plays once instead.
  if (c->loops < 0) c->loops = 1;
  c->nested = true;
  c->parent = sequence;
  // Pause and Play ignore nested tweens, so a child left paused could not be resumed by its
  // handle.
  c->paused = false;
  --_rootCount;
  // The child's id stays in _active until the next cleanup in Update; until then the loops there
  // skip it by its nested flag.
  _activeHasStale = true;

  const float start = at > 0.0F ? at : 0.0F;
  const auto span = static_cast<float>(SpanOf(*c));
  // Entries stay sorted by start, which MovePlayhead relies on. upper_bound places a new entry
  // after those with an equal start, so ties play in the order they were added.
  const auto where = std::upper_bound(q->entries.begin(), q->entries.end(), start,
                                      [](float t, const detail::SequenceEntry& e) { return t < e.start; });
  q->entries.insert(where, detail::SequenceEntry{start, span, child, {}});
  // The timeline reaches to the latest end: a child at 1 with span 6.5 makes it at least 7.5 long.
  // The child's delay is part of its span.
  q->duration = std::max(q->duration, start + span);
  q->lastInsert = start;
  return true;
}

void TweenManager::AddCallbackToSequence(TweenId sequence, float at, TweenCallback callback) {
  TweenSlot* q = Resolve(sequence);
  if (q == nullptr || q->kind != TweenKind::Sequence || q->nested || q->started) return;
  const float start = at > 0.0F ? at : 0.0F;
  const auto where = std::upper_bound(q->entries.begin(), q->entries.end(), start,
                                      [](float t, const detail::SequenceEntry& e) { return t < e.start; });
  // The null child id marks this entry as a callback, and that is what MovePlayhead tests. It has
  // no length but can still extend the timeline: at 3 in a 2 second sequence, the duration becomes
  // 3.
  q->entries.insert(where, detail::SequenceEntry{start, 0.0F, {}, std::move(callback)});
  q->duration = std::max(q->duration, start);
  q->lastInsert = start;
}

// Frame update ---------------------------------------------------------------------

void TweenManager::Update(float scaledDt, float unscaledDt) {
  // From inside a callback the active list is being walked; a nested update
  // would reorder it under the caller.
  if (_busy > 0) return;
  const double scaled = scaledDt > 0.0F ? static_cast<double>(scaledDt) : 0.0;
  const double unscaled = unscaledDt > 0.0F ? static_cast<double>(unscaledDt) : 0.0;
  {
    // Holds back recycling for the whole walk; the inner block closes it before the list is
    // compacted below.
    BusyScope busy(*this);
    // Tweens created by callbacks are appended behind `count` and wait for the next frame.
    const std::size_t count = _active.size();
    for (std::size_t i = 0; i < count; ++i) {
      const TweenId id = _active[i];
      TweenSlot* s = Resolve(id);
      if (s == nullptr || s->nested || s->paused || s->complete) continue;
      const double dt = s->unscaled ? unscaled : scaled;
      // A zero step still reaches a tween that has not started, so one without a delay captures
      // its start value and begins even while time stands still.
      if (dt <= 0.0 && s->started) continue;
      Drive(id, s->position + dt, GotoMode::Play);
    }
  }
  if (_activeHasStale) {
    // Compacting after the walk keeps indices valid during it and preserves creation order, which
    // is the order tweens are stepped in. Killed tweens no longer resolve, and children are driven
    // by their sequence.
    std::erase_if(_active, [this](TweenId id) {
      const TweenSlot* s = Resolve(id);
      return s == nullptr || s->nested;
    });
    _activeHasStale = false;
  }
}

// Playback -------------------------------------------------------------------------

void TweenManager::Drive(TweenId id, double position, GotoMode mode) {
  TweenSlot* s = Resolve(id);
  if (s == nullptr) return;
  BusyScope busy(*this);
  s->evaluating = true;
  Goto(*s, id, position, mode);
  // Slots stay put while busy, so s is still readable even if the tween died.
  if (s->generation != id.generation) return;
  s->evaluating = false;
  if (s->completeRequested || s->killRequested || s->restartRequested) {
    ProcessRequests(id);
    if (s->generation != id.generation) return;
  }
  if (s->complete && s->autoKill && !s->nested) KillNow(id);
}

void TweenManager::ProcessRequests(TweenId id) {
  // Resolves again on each pass because handling a request can kill the tween. Restart goes first,
  // then complete, then kill, so Kill(true) reaches the end before the tween dies. Each flag is
  // cleared before acting so that it is not handled twice.
  while (TweenSlot* s = Resolve(id)) {
    if (s->restartRequested) {
      s->restartRequested = false;
      RestartTween(id);
    } else if (s->completeRequested) {
      s->completeRequested = false;
      if (!s->complete) Drive(id, 0.0, GotoMode::Finish);
    } else if (s->killRequested) {
      s->killRequested = false;
      KillNow(id);
    } else {
      break;
    }
  }
}

void TweenManager::Goto(TweenSlot& s, TweenId id, double position, GotoMode mode) {
  if (s.kind == TweenKind::Sequence) {
    GotoSequence(s, id, position, mode);
  } else {
    GotoTweener(s, id, position, mode);
  }
}

// Returns whether the tween survived its callback. On false the caller must leave at once, since
// the slot now belongs to a dead tween.
bool TweenManager::Fire(TweenSlot& s, TweenId id, TweenCallback TweenSlot::*callback) {
  if (s.*callback) {
    // Run a moved-out copy: the callback may replace itself (or anything else
    // in the slot) while it runs. Moving a std::function does not allocate.
    TweenCallback fn = std::move(s.*callback);
    s.*callback = nullptr;
    const std::uint32_t edits = s.callbackEdits;
    fn();
    if (s.generation == id.generation && s.callbackEdits == edits) s.*callback = std::move(fn);
  }
  return s.generation == id.generation;
}

// Fixes the start and end values for the tween's whole life; Restart and further loops reuse them.
// invDuration stays 0 for a zero duration, which the shortcut in Locate never uses.
void TweenManager::Startup(TweenSlot& s) {
  s.invDuration = s.duration > 0.0F ? 1.0F / s.duration : 0.0F;
  s.loopIndex = 0;
  if (s.kind == TweenKind::Interval || s.kind == TweenKind::Sequence) return;
  if (s.hasFrom) {
    s.start = s.from;
  } else {
    bool read = false;
    std::visit(
        [&](auto& getter) {
          if constexpr (!std::is_same_v<std::decay_t<decltype(getter)>, std::monostate>) {
            if (getter) {
              s.start = Pack(getter());
              read = true;
            }
          }
        },
        s.getter);
    // With nothing to read, the start is taken from the target, so a tween that is not relative
    // simply holds its end value.
    if (!read) s.start = s.to;
  }
  // For a relative tween starting at 5 with a target of 3, the end is 8.
  if (!s.relative) {
    s.end = s.to;
  } else if (s.kind == TweenKind::Quat) {
    s.end = Pack(UnpackQuat(s.start) * UnpackQuat(s.to));
  } else {
    s.end = s.start + s.to;
  }

  if (s.kind == TweenKind::Quat) {
    // q and -q are the same rotation; putting the end on the start's
    // hemisphere makes every slerp below take the short way. Angle and
    // 1/sin are fixed for the tween (incremental loops keep them too).
    float c = glm::dot(s.start, s.end);
    if (c < 0.0F) {
      s.end = -s.end;
      c = -c;
    }
    // Below about 1.8 degrees between the two quaternions, sin is close to 0 and dividing by it
    // loses precision. A slerpInvSin of 0 tells Apply to use a normalized straight blend instead.
    if (c > 0.9995F) {
      s.slerpInvSin = 0.0F;
    } else {
      s.slerpAngle = std::acos(c);
      s.slerpCos = c;
      s.slerpInvSin = 1.0F / std::sin(s.slerpAngle);
    }
  }
}

// Computes and sets the value for one place in one loop, with no bookkeeping. In yoyo loop 1 a
// fraction of 0.25 is eased as 0.75, so a two-loop yoyo finishes on its start value.
void TweenManager::Apply(TweenSlot& s, int loopIndex, float fraction) {
  if (s.kind == TweenKind::Interval || s.kind == TweenKind::Sequence) return;
  // A yoyo plays odd loops backwards: mirror the progress, then ease it.
  const bool mirrored = s.loopType == LoopType::Yoyo && (loopIndex % 2) != 0;
  const float e = EaseAt(s, mirrored ? 1.0F - fraction : fraction);
  const bool incremental = s.loopType == LoopType::Incremental && loopIndex > 0;

  if (s.kind == TweenKind::Quat) {
    glm::vec4 a = s.start;
    glm::vec4 b = s.end;
    if (incremental) {
      const glm::quat qa = UnpackQuat(a);
      const glm::quat step = glm::inverse(qa) * UnpackQuat(b);
      // Loop k begins k whole turns of step further on, with step taken in the start's own frame.
      // The angle from a to b stays the same, so the cached slerp values still fit.
      const glm::quat qk = glm::normalize(qa * glm::pow(step, static_cast<float>(loopIndex)));
      a = Pack(qk);
      b = Pack(qk * step);
    }
    // slerp(a, b, e) = a cos(e angle) + (b - a cos(angle)) sin(e angle) / sin(angle);
    // e outside [0, 1] (back, elastic) runs on along the same great circle.
    glm::vec4 v;
    if (s.slerpInvSin == 0.0F) {
      v = a + (b - a) * e;
    } else {
      const float turn = e * s.slerpAngle;
      v = a * std::cos(turn) + (b - a * s.slerpCos) * (std::sin(turn) * s.slerpInvSin);
    }
    if (auto* set = std::get_if<std::function<void(glm::quat)>>(&s.setter); set && *set) {
      (*set)(glm::normalize(UnpackQuat(v)));
    }
    return;
  }

  glm::vec4 a = s.start;
  glm::vec4 b = s.end;
  if (incremental) {
    // Shifts both ends by the distance already covered: from 0 to 10, loop 2 runs from 20 to 30.
    const glm::vec4 step = (b - a) * static_cast<float>(loopIndex);
    a += step;
    b += step;
  }
  glm::vec4 v = a + (b - a) * e;
  if (s.snapping) v = glm::round(v);

  switch (s.kind) {
    case TweenKind::Float:
      if (auto* set = std::get_if<std::function<void(float)>>(&s.setter); set && *set) (*set)(v.x);
      break;
    case TweenKind::Int:
      if (auto* set = std::get_if<std::function<void(int)>>(&s.setter); set && *set) {
        (*set)(static_cast<int>(std::lround(v.x)));
      }
      break;
    case TweenKind::Vec2:
      if (auto* set = std::get_if<std::function<void(glm::vec2)>>(&s.setter); set && *set) {
        (*set)(glm::vec2(v.x, v.y));
      }
      break;
    case TweenKind::Vec3:
      if (auto* set = std::get_if<std::function<void(glm::vec3)>>(&s.setter); set && *set) {
        (*set)(glm::vec3(v.x, v.y, v.z));
      }
      break;
    case TweenKind::Vec4:
      if (auto* set = std::get_if<std::function<void(glm::vec4)>>(&s.setter); set && *set) (*set)(v);
      break;
    case TweenKind::Interval:
    case TweenKind::Quat:
    case TweenKind::Sequence:
      break;
  }
}

// Steps a value tween or delayed call. Finish ignores position and also skips any remaining delay.
// The value is written once per call, however many loops went by.
void TweenManager::GotoTweener(TweenSlot& s, TweenId id, double position, GotoMode mode) {
  const double previous = s.position;
  const bool finish = mode == GotoMode::Finish;
  if (!finish && s.started && position == previous) return;
  if (!finish && position < static_cast<double>(s.delay)) {
    s.position = position;
    // Only a parent sequence playing backwards brings a started tween back into its delay.
    if (s.started && position < previous) {
      // Puts the start value back and clears the progress, so a later forward pass plays the tween
      // again. OnStart does not repeat because started stays set.
      Apply(s, 0, 0.0F);
      s.completedLoops = 0;
      s.loopIndex = 0;
      s.complete = false;
    }
    return;
  }
  // Startup runs before OnStart, so the start value is captured before that callback can alter the
  // target. started is already true inside it, which makes late SetDelay and SetRelative calls
  // have no effect.
  if (!s.started) {
    Startup(s);
    s.started = true;
    if (!Fire(s, id, &TweenSlot::onStart)) return;
  }

  const LoopState at = Locate(s, position, finish, s.loops);
  s.position = at.position;
  Apply(s, at.loopIndex, at.fraction);
  if (s.hasOnUpdate && !Fire(s, id, &TweenSlot::onUpdate)) return;
  // The setter called by Apply can kill the tween too, so a tween without OnUpdate is checked
  // here.
  if (s.generation != id.generation) return;

  const int completed = at.reachedEnd ? at.loopIndex + 1 : at.loopIndex;
  if (at.position >= previous) {
    // Without a listener a long frame over many short loops needs no loop-by-loop walk.
    if (s.completedLoops < completed && !s.onStepComplete) s.completedLoops = completed;
    // Fires once per loop passed. With 0.25 second loops, a step from 0.2 to 0.8 lands in loop 3
    // and fires three times. The count rises first, so CompletedLoops called in the callback
    // includes the loop just finished.
    while (s.completedLoops < completed) {
      ++s.completedLoops;
      if (!Fire(s, id, &TweenSlot::onStepComplete)) return;
    }
  } else {
    // Going backwards lowers the count silently; the loops fire again when played forwards.
    s.completedLoops = completed;
  }
  // Leaving the end clears complete, so OnComplete fires again on the next arrival, while staying
  // at the end does not repeat it.
  if (!at.reachedEnd) {
    s.complete = false;
  } else if (!s.complete) {
    s.complete = true;
    Fire(s, id, &TweenSlot::onComplete);
  }
}

// Steps a sequence by turning its position into a playhead on the children's timeline. Unlike a
// value tween it plays every passed loop to its end, so that the children reach their final values
// and fire their callbacks. With a 2 second restarting timeline, going from 1.5 to 4.5 finishes
// loop 0, rewinds, finishes loop 1, rewinds, then moves to 0.5.
void TweenManager::GotoSequence(TweenSlot& s, TweenId id, double position, GotoMode mode) {
  const double previous = s.position;
  const bool finish = mode == GotoMode::Finish;
  if (!finish && s.started && position == previous) return;
  if (!finish && position < static_cast<double>(s.delay)) {
    if (s.started && position < previous) Rewind(s);
    s.position = position;
    return;
  }
  if (!s.started) {
    Startup(s);
    s.started = true;
    if (!Fire(s, id, &TweenSlot::onStart)) return;
  }

  const auto length = static_cast<double>(s.duration);
  // An empty timeline cannot loop forever in one frame: it plays once.
  const int loops = (s.loops < 0 && length <= 0.0) ? 1 : s.loops;
  const LoopState at = Locate(s, position, finish, loops);
  s.position = at.position;
  const bool yoyo = s.loopType == LoopType::Yoyo;
  // The ease bends the timeline as a whole: on a 4 second yoyo with linear ease, loop 1 at
  // fraction 0.25 sits at 3 seconds. Eases that overshoot are held at the ends by the clamp.
  const bool mirrored = yoyo && (at.loopIndex % 2) != 0;
  // Mirrored progress is already the backward leg's place on the timeline.
  const double legPosition = std::clamp(
      length * static_cast<double>(EaseAt(s, mirrored ? 1.0F - at.fraction : at.fraction)), 0.0, length);
  const int completed = at.reachedEnd ? at.loopIndex + 1 : at.loopIndex;

  if (at.position >= previous) {
    while (s.completedLoops < completed) {
      const bool legMirrored = yoyo && (s.completedLoops % 2) != 0;
      if (!MovePlayhead(s, id, legMirrored ? 0.0 : length)) return;
      ++s.completedLoops;
      if (!Fire(s, id, &TweenSlot::onStepComplete)) return;
      // After the very last loop the children are left at their end values; a rewind is due only
      // if another loop follows.
      const bool more = !at.reachedEnd || s.completedLoops < completed;
      if (more && !yoyo) {
        for (std::size_t i = s.entries.size(); i-- > 0;) {
          if (TweenSlot* c = Resolve(s.entries[i].child)) Rewind(*c);
        }
        // Lies before every entry, so callbacks placed at 0 pass the start > from test again in
        // the next loop.
        s.playhead = -1.0;
      }
    }
    if (!at.reachedEnd && !MovePlayhead(s, id, legPosition)) return;
  } else {
    // Played backwards by a parent yoyo. A yoyo timeline is continuous across
    // loops; a restarting one jumps, so rebuild the loop from its start.
    const int currentLoop = s.complete ? std::max(loops - 1, 0) : s.completedLoops;
    if (!yoyo && at.loopIndex != currentLoop) {
      for (std::size_t i = s.entries.size(); i-- > 0;) {
        if (TweenSlot* c = Resolve(s.entries[i].child)) Rewind(*c);
      }
      s.playhead = -1.0;
    }
    s.completedLoops = completed;
    if (!MovePlayhead(s, id, at.reachedEnd ? (mirrored ? 0.0 : length) : legPosition)) return;
  }

  if (s.hasOnUpdate && !Fire(s, id, &TweenSlot::onUpdate)) return;
  if (!at.reachedEnd) {
    s.complete = false;
  } else if (!s.complete) {
    s.complete = true;
    Fire(s, id, &TweenSlot::onComplete);
  }
}

// Moves children and callbacks from the old playhead to the new one, in timeline order or its
// reverse. Returns false if the sequence was killed on the way. Its entries remain readable then,
// because Drive's BusyScope holds back the reset.
bool TweenManager::MovePlayhead(TweenSlot& s, TweenId id, double to) {
  const double from = s.playhead;
  // The entry list cannot change once the sequence has started, so indices stay valid across callbacks.
  if (to >= from) {
    for (std::size_t i = 0; i < s.entries.size(); ++i) {
      const detail::SequenceEntry& e = s.entries[i];
      const auto start = static_cast<double>(e.start);
      if (start > to) break;
      if (e.child.generation == 0) {
        // Going forwards, a callback fires when its start lies after from and no later than to, so
        // one lying exactly on a stop fires once.
        if (start > from && e.callback) e.callback();
      } else if (start + static_cast<double>(e.span) >= from) {
        if (TweenSlot* c = Resolve(e.child)) {
          // A child passed in one jump still lands exactly on its end: start 1, span 2 and a
          // playhead at 5 give 4, clamped to 2. Its own delay is counted inside this local time.
          Goto(*c, e.child, std::clamp(to - start, 0.0, static_cast<double>(e.span)), GotoMode::Play);
        }
      }
      if (s.generation != id.generation) return false;
    }
  } else {
    for (std::size_t i = s.entries.size(); i-- > 0;) {
      const detail::SequenceEntry& e = s.entries[i];
      const auto start = static_cast<double>(e.start);
      // Must skip rather than stop: walking from the back, the entries not yet reached come first
      // and the ones to play follow.
      if (start > from) continue;
      if (e.child.generation == 0) {
        // The mirror of the forward window: to is included and from is not, so turning round at a
        // callback's own time does not fire it a second time.
        if (start >= to && start < from && e.callback) e.callback();
      } else if (start + static_cast<double>(e.span) >= to) {
        if (TweenSlot* c = Resolve(e.child)) {
          Goto(*c, e.child, std::clamp(to - start, 0.0, static_cast<double>(e.span)), GotoMode::Play);
        }
      }
      if (s.generation != id.generation) return false;
    }
  }
  s.playhead = to;
  return true;
}

// Returns a tween to position 0 without firing tween callbacks. A tween that never started writes
// nothing, since it has no captured start value. started is kept, so the next pass reuses that
// value.
void TweenManager::Rewind(TweenSlot& s) {
  if (s.started) {
    if (s.kind == TweenKind::Sequence) {
      // Last to first, so that where two children animate the same value the earliest start value wins.
      for (std::size_t i = s.entries.size(); i-- > 0;) {
        if (TweenSlot* c = Resolve(s.entries[i].child)) Rewind(*c);
      }
    } else {
      Apply(s, 0, 0.0F);
    }
  }
  s.position = 0.0;
  s.completedLoops = 0;
  s.loopIndex = 0;
  s.complete = false;
  s.playhead = -1.0;
}

// Control ------------------------------------------------------------------------

void TweenManager::CompleteTween(TweenId id) {
  TweenSlot* s = Resolve(id);
  if (s == nullptr || s->nested || s->complete) return;
  if (s->evaluating) {
    s->completeRequested = true;
    return;
  }
  // The 0.0 is a placeholder: Finish mode works out its own position.
  Drive(id, 0.0, GotoMode::Finish);
}

void TweenManager::KillTween(TweenId id, bool complete) {
  TweenSlot* s = Resolve(id);
  if (s == nullptr || s->nested) return;
  // A plain kill takes effect at once, even from inside the tween's own step; only the jump to the
  // end has to wait for the step.
  if (!complete || s->complete) {
    KillNow(id);
    return;
  }
  if (s->evaluating) {
    s->completeRequested = true;
    s->killRequested = true;
    return;
  }
  BusyScope busy(*this);
  Drive(id, 0.0, GotoMode::Finish);
  // Does nothing if Drive has already auto-killed the tween, so OnKill fires once either way.
  KillNow(id);
}

void TweenManager::RestartTween(TweenId id) {
  TweenSlot* s = Resolve(id);
  if (s == nullptr || s->nested) return;
  if (s->evaluating) {
    s->restartRequested = true;
    return;
  }
  BusyScope busy(*this);
  Rewind(*s);
  // Rewinding runs setters, which may kill the tween, so it is looked up again before being
  // unpaused.
  s = Resolve(id);
  if (s != nullptr) s->paused = false;
}

// Ends the tween now but leaves its storage for Flush. The generation changes before OnKill runs,
// so handles are already inactive inside the callback and a second kill finds nothing.
void TweenManager::KillNow(TweenId id) {
  TweenSlot* s = Resolve(id);
  if (s == nullptr) return;
  BusyScope busy(*this);
  s->live = false;
  // On wrap-around 0 is skipped, because it stands for the null id.
  if (++s->generation == 0) s->generation = 1;
  _dead.push_back(id.index);
  // A child already left the root count when it was added to its sequence.
  if (!s->nested) {
    --_rootCount;
    _activeHasStale = true;
  }
  if (s->onKill) {
    TweenCallback onKill = std::move(s->onKill);
    s->onKill = nullptr;
    onKill();
  }
  // Children die after their parent's OnKill, each firing its own. KillNow is called directly
  // because KillTween refuses nested tweens.
  for (const detail::SequenceEntry& e : s->entries) {
    if (e.child.generation != 0) KillNow(e.child);
  }
}

int TweenManager::KillTarget(const void* target, bool complete) {
  // Null is what a tween without a target reports, so it must not match them all.
  if (target == nullptr) return 0;
  BusyScope busy(*this);
  int count = 0;
  // The size is fixed up front, so tweens created by callbacks are spared. Indexing stays valid if
  // they make the list grow, and Update cannot compact it while busy.
  const std::size_t size = _active.size();
  for (std::size_t i = 0; i < size; ++i) {
    const TweenId id = _active[i];
    const TweenSlot* s = Resolve(id);
    if (s == nullptr || s->nested || s->target != target) continue;
    ++count;
    KillTween(id, complete);
  }
  return count;
}

int TweenManager::CompleteTarget(const void* target) {
  if (target == nullptr) return 0;
  BusyScope busy(*this);
  int count = 0;
  const std::size_t size = _active.size();
  for (std::size_t i = 0; i < size; ++i) {
    const TweenId id = _active[i];
    const TweenSlot* s = Resolve(id);
    // Children are skipped even when their target matches: a nested tween moves only with its
    // sequence.
    if (s == nullptr || s->nested || s->complete || s->target != target) continue;
    ++count;
    CompleteTween(id);
  }
  return count;
}

bool TweenManager::IsTweening(const void* target, bool onlyPlaying) const {
  if (target == nullptr) return false;
  for (const TweenId id : _active) {
    const TweenSlot* s = Resolve(id);
    // A paused tween counts unless onlyPlaying is set, and one still in its delay counts too.
    if (s != nullptr && !s->nested && !s->complete && s->target == target && !(onlyPlaying && s->paused)) {
      return true;
    }
  }
  return false;
}

// Counts root tweens only, children dying with their sequence. Tweens created by OnComplete or
// OnKill during the walk survive it.
int TweenManager::KillAll(bool complete) {
  BusyScope busy(*this);
  int count = 0;
  const std::size_t size = _active.size();
  for (std::size_t i = 0; i < size; ++i) {
    const TweenId id = _active[i];
    const TweenSlot* s = Resolve(id);
    if (s == nullptr || s->nested) continue;
    ++count;
    KillTween(id, complete);
  }
  return count;
}

}  // namespace engine
