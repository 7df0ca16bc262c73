/*
 * Keeps started routines in reusable slots and steps each one when its wait is over. Start fills a
 * slot and calls Advance, which resumes the top of the slot's stack until a wait has to be kept;
 * RunPhase later asks Ready about the live slots and calls Advance again. The phase serial and
 * frame number stored with a wait keep it from being met too early. A routine's end goes through
 * Release, which changes the slot's generation so that old handles no longer match.
 */
#include "engine/core/RoutineRunner.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {

RoutineRunner::~RoutineRunner() { StopEverything(); }

RoutineHandle RoutineRunner::Start(Routine routine, Component* host) {
  std::uint32_t index = 0;
  if (!_free.empty()) {
    index = _free.back();
    _free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(_slots.size());
    _slots.emplace_back();
  }
  Slot& slot = _slots[index];
  slot.alive = true;
  slot.stopRequested = false;
  slot.hasHost = host != nullptr;
  slot.host = host;
  slot.wait = WaitKind::None;
  slot.stack.clear();
  slot.stack.push_back(std::move(routine));
  ++_active;
  // Taken before the first step, because a routine that ends in that step is released at once; the
  // caller then gets a handle for which IsRunning is false.
  const RoutineHandle handle{index, slot.generation};
  Advance(index);
  return handle;
}

void RoutineRunner::Release(std::uint32_t index) {
  Slot& slot = _slots[index];
  if (!slot.alive) return;
  slot.alive = false;
  // Destroying the frames may run destructors that start or stop other routines.
  std::vector<Routine> frames = std::move(slot.stack);
  slot.stack.clear();
  slot.predicate = nullptr;
  slot.host.Reset();
  slot.wait = WaitKind::None;
  // Invalidates the handles given out for this use of the slot. Zero is skipped because it marks
  // an empty RoutineHandle, so 4294967295 is followed by 1.
  ++slot.generation;
  if (slot.generation == 0) slot.generation = 1;
  // The slot is free before the frames die, so a routine started by one of their destructors may
  // take it; slot must not be touched after this.
  _free.push_back(index);
  --_active;
  frames.clear();
}

void RoutineRunner::Stop(RoutineHandle handle) {
  if (!IsRunning(handle)) return;
  Slot& slot = _slots[handle.index];
  if (slot.stepping) {
    slot.stopRequested = true;  // the routine is stopping itself: finish after its step returns
    return;
  }
  Release(handle.index);
}

void RoutineRunner::StopAll(const Component& host) {
  for (std::uint32_t i = 0; i < _slots.size(); ++i) {
    Slot& slot = _slots[i];
    if (slot.alive && slot.hasHost && slot.host.Get() == &host) Stop(RoutineHandle{i, slot.generation});
  }
}

bool RoutineRunner::IsRunning(RoutineHandle handle) const {
  if (!handle || handle.index >= _slots.size()) return false;
  const Slot& slot = _slots[handle.index];
  return slot.alive && slot.generation == handle.generation && !slot.stopRequested;
}

void RoutineRunner::StopEverything() {
  for (std::uint32_t i = 0; i < _slots.size(); ++i) {
    if (_slots[i].alive && !_slots[i].stepping) Release(i);
  }
}

bool RoutineRunner::HostGone(const Slot& slot) const {
  // The weak reference is null both without a host and after the host has died; hasHost tells the
  // two apart.
  if (!slot.hasHost) return false;
  const Component* host = slot.host.Get();
  return host == nullptr || host->IsDestroyPending() || !host->GetGameObject().ActiveInHierarchy();
}

void RoutineRunner::Advance(std::uint32_t index) {
  // Steps the top routine until it names a wait that is not over yet.
  while (true) {
    Slot& slot = _slots[index];
    if (!slot.alive) return;
    if (slot.stopRequested || slot.stack.empty()) {
      Release(index);
      return;
    }
    // While this is set, Stop only leaves a request, because destroying a coroutine that is
    // executing is undefined.
    slot.stepping = true;
    const bool more = slot.stack.back().MoveNext();
    Slot& after = _slots[index];
    after.stepping = false;
    if (after.stopRequested) {
      Release(index);
      return;
    }
    if (!more) {
      after.stack.pop_back();
      if (after.stack.empty()) {
        Release(index);
        return;
      }
      continue;  // the outer routine goes on at once
    }
    YieldInstruction& y = after.stack.back().Current();
    after.frame = _time->FrameCount();
    after.armed = _phaseSerial;
    switch (y.index()) {
      case 0:
        after.wait = WaitKind::Frame;
        return;
      case 1:
        after.wait = WaitKind::Seconds;
        after.until = _time->TimeAsDouble() + static_cast<double>(std::get<WaitForSeconds>(y).seconds);
        return;
      case 2:
        after.wait = WaitKind::Realtime;
        after.until =
            _time->UnscaledTimeAsDouble() + static_cast<double>(std::get<WaitForSecondsRealtime>(y).seconds);
        return;
      case 3:
        after.wait = WaitKind::Until;
        after.predicate = std::move(std::get<WaitUntil>(y).predicate);
        return;
      case 4:
        after.wait = WaitKind::While;
        after.predicate = std::move(std::get<WaitWhile>(y).predicate);
        return;
      case 5:
        after.wait = WaitKind::EndOfFrame;
        return;
      case 6:
        after.wait = WaitKind::Fixed;
        return;
      case 7: {
        // Moved out of the promise so that the stack owns it: [outer] becomes [outer, nested], and
        // outer resumes once nested is popped. An empty Routine adds nothing, and outer goes on.
        Routine nested = std::move(std::get<Routine>(y));
        if (nested) after.stack.push_back(std::move(nested));
        continue;  // the nested routine's first step runs now
      }
      case 8:
        after.wait = WaitKind::Handle;
        after.awaited = std::get<RoutineHandle>(y);
        // Waiting for a routine that has already ended costs no frame; the loop resumes the
        // waiting one now.
        if (!IsRunning(after.awaited)) continue;
        return;
      default:
        after.wait = WaitKind::Frame;
        return;
    }
  }
}

bool RoutineRunner::Ready(Slot& slot, WaitKind phase) const {
  // A WaitForEndOfFrame named during phase 7 has armed 7 and is refused there; phase 8 or later
  // can accept it. This also holds back a routine started mid-phase in a reused slot.
  if (slot.armed >= _phaseSerial) return false;  // named during this very phase
  const std::int64_t frame = _time->FrameCount();
  switch (slot.wait) {
    case WaitKind::Fixed:
      return phase == WaitKind::Fixed;
    case WaitKind::EndOfFrame:
      return phase == WaitKind::EndOfFrame;
    default:
      break;
  }
  if (phase != WaitKind::Frame) return false;
  // Even WaitForSeconds{0} named in frame 10 resumes in frame 11 at the earliest.
  if (frame <= slot.frame) return false;  // never resume in the frame the wait was named
  switch (slot.wait) {
    case WaitKind::Frame:
      return true;
    case WaitKind::Seconds:
      return _time->TimeAsDouble() >= slot.until;
    case WaitKind::Realtime:
      return _time->UnscaledTimeAsDouble() >= slot.until;
    case WaitKind::Until:
      return !slot.predicate || slot.predicate();
    case WaitKind::While:
      return !slot.predicate || !slot.predicate();
    case WaitKind::Handle:
      return !IsRunning(slot.awaited);
    default:
      return true;
  }
}

void RoutineRunner::RunPhase(WaitKind phase) {
  // Only slots that exist now; routines started during the phase wait for the next one.
  ++_phaseSerial;
  const auto count = static_cast<std::uint32_t>(_slots.size());
  for (std::uint32_t i = 0; i < count; ++i) {
    Slot& slot = _slots[i];
    if (!slot.alive || slot.stepping) continue;
    if (HostGone(slot)) {
      Release(i);
      continue;
    }
    if (!Ready(slot, phase)) continue;
    // Frees what the finished condition captured before the routine goes on and perhaps names a
    // new one.
    slot.predicate = nullptr;
    Advance(i);
  }
}

void RoutineRunner::RunFixedPhase() { RunPhase(WaitKind::Fixed); }

void RoutineRunner::RunUpdatePhase() { RunPhase(WaitKind::Frame); }

void RoutineRunner::RunEndOfFramePhase() { RunPhase(WaitKind::EndOfFrame); }

}  // namespace engine
