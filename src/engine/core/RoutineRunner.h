#pragma once
// Steps routines on the main thread, in three places of the frame:
//   after the fixed step      — routines waiting for WaitForFixedUpdate;
//   after Update              — next frame, scaled/real seconds, WaitUntil/While,
//                               waits for another started routine;
//   at the end of the frame   — WaitForEndOfFrame.
// Starting a routine runs its first step at once. A routine may yield another
// routine, which runs to its end (first step at once) before the outer one
// goes on. A routine started with a host component stops when the host is
// destroyed or its object is deactivated.

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class Time;

class RoutineRunner {
 public:
  explicit RoutineRunner(const Time& time) : _time(&time) {}
  ~RoutineRunner();
  RoutineRunner(const RoutineRunner&) = delete;
  RoutineRunner& operator=(const RoutineRunner&) = delete;

  /// Starts routine (its first step runs now); host, if given, bounds its life.
  RoutineHandle Start(Routine routine, Component* host = nullptr);
  /// Stops a started routine; it is never resumed again. No effect on a stale handle.
  void Stop(RoutineHandle handle);
  /// Stops every routine started with this host.
  void StopAll(const Component& host);
  /// True while the routine has not ended or been stopped.
  bool IsRunning(RoutineHandle handle) const;
  /// Number of routines that are running.
  std::size_t ActiveCount() const { return _active; }

  /// Resumes routines waiting for a fixed step.
  void RunFixedPhase();
  /// Resumes routines whose frame, time or condition waits are over.
  void RunUpdatePhase();
  /// Resumes routines waiting for the end of the frame.
  void RunEndOfFramePhase();
  /// Stops everything (shutdown).
  void StopEverything();

 private:
  enum class WaitKind : std::uint8_t { None, Frame, Seconds, Realtime, Until, While, EndOfFrame, Fixed, Handle };

  struct Slot {
    std::vector<Routine> stack;  // back() is the routine being stepped
    Weak<Component> host;
    std::function<bool()> predicate;
    double until = 0.0;
    std::int64_t frame = 0;
    std::uint64_t armed = 0;  // phase serial at which the current wait was named
    RoutineHandle awaited;
    std::uint32_t generation = 1;
    WaitKind wait = WaitKind::None;
    bool hasHost = false;
    bool alive = false;
    bool stepping = false;
    bool stopRequested = false;
  };

  void Advance(std::uint32_t index);
  void Release(std::uint32_t index);
  bool HostGone(const Slot& slot) const;
  bool Ready(Slot& slot, WaitKind phase) const;
  void RunPhase(WaitKind phase);

  const Time* _time;
  std::deque<Slot> _slots;  // deque: slots keep their address while routines start others
  std::vector<std::uint32_t> _free;
  std::size_t _active = 0;
  std::uint64_t _phaseSerial = 0;
};

}  // namespace engine
