#pragma once
// One keyed routine: wraps the caller's routine, runs it on the routine host
// one frame after Start, and reports once when it ends or is stopped.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"

namespace ZelkorCoroutine {

class ZelCoroutine : public std::enable_shared_from_this<ZelCoroutine> {
 public:
  /// Completion callback; the argument tells whether the routine was stopped.
  using FinishedCallback = std::function<void(bool isStopped)>;

  /// Wraps routine (which may be none) under key.
  ZelCoroutine(std::string key, engine::Routine routine, FinishedCallback callback = {});

  /// The key this routine is registered under.
  std::string Key;
  /// The caller's completion callback.
  FinishedCallback Callback;
  /// Raised once when the wrapper ends, with whether it was stopped.
  engine::Event<ZelCoroutine&, bool> Finished;

  /// True from Start until the body ends or the routine is stopped.
  bool Running() const { return _running; }
  /// True once stopped from outside.
  bool Stopped() const { return _stopped; }

  /// Sets Running and starts the wrapper on the routine host (the object must be owned by a shared_ptr).
  void Start();
  /// Clears Running and sets Stopped; the wrapper notices at its next resume.
  void Stop();

 private:
  static engine::Routine Wrapper(std::shared_ptr<ZelCoroutine> self);

  engine::Routine _iEnumerator;
  bool _running = false;
  bool _stopped = false;
};

}  // namespace ZelkorCoroutine
