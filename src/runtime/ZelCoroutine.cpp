/*
 * Drives a caller's routine through Wrapper, a coroutine that Start hands to the current world's
 * routines with CoroutineWorker as host. Stop only changes flags, which Wrapper reads when it next
 * resumes.
 */
#include "runtime/ZelCoroutine.h"

#include "engine/core/World.h"
#include "runtime/CoroutineWorker.h"

namespace ZelkorCoroutine {

ZelCoroutine::ZelCoroutine(std::string key, engine::Routine routine, FinishedCallback callback)
    : Key(std::move(key)), Callback(std::move(callback)), _iEnumerator(std::move(routine)) {}

void ZelCoroutine::Start() {
  _running = true;
  auto& host = CoroutineWorker::Instance();
  engine::World::Current().GetRoutines().Start(Wrapper(shared_from_this()), &host);
}

void ZelCoroutine::Stop() {
  _running = false;
  _stopped = true;
}

// Holding self by value keeps the object alive until the end is reported. An empty routine, or a
// Stop before the first step, skips to that report.
engine::Routine ZelCoroutine::Wrapper(std::shared_ptr<ZelCoroutine> self) {
  // The caller's routine takes its first step one frame after the start call.
  co_yield nullptr;
  while (self->_running) {
    if (!self->_iEnumerator || !self->_iEnumerator.MoveNext()) {
      self->_running = false;
      break;
    }
    co_yield std::move(self->_iEnumerator.Current());
  }
  if (self->Callback) self->Callback(self->_stopped);
  self->Finished.Raise(*self, self->_stopped);
}

}  // namespace ZelkorCoroutine
