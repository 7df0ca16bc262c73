/*
 * Keeps a process-wide registry of keyed routines and runs delayed actions, with or without a key.
 * Keyed starts meet in RegisterAndStart, which wires the finish handler, starts the routine and
 * registers it. A routine leaves the registry through StopCoroutine when stopped, through
 * OnFinished when its body ends, or through OnHostDestroyed with the host. Actions without a key
 * go straight to the host, so they raise no controller events and cannot be stopped by key.
 */
#include "runtime/CoroutineController.h"

#include "engine/core/World.h"
#include "runtime/CoroutineWorker.h"

namespace ZelkorCoroutine {
namespace {

// The parameters are taken by value because the coroutine frame must own them: the caller may have
// returned long before the wait ends.
engine::Routine WaitThenActScaled(float time, CoroutineController::Action action) {
  co_yield engine::WaitForSeconds{time};
  if (action) action();
}

engine::Routine WaitThenActRealtime(float time, CoroutineController::Action action) {
  co_yield engine::WaitForSecondsRealtime{time};
  if (action) action();
}

engine::Routine WaitUntilThenAct(std::function<bool()> predicate, CoroutineController::Action action) {
  engine::WaitUntil wait{std::move(predicate)};
  co_yield std::move(wait);
  if (action) action();
}

void RunOnHost(engine::Routine routine) {
  auto& host = CoroutineWorker::Instance();
  engine::World::Current().GetRoutines().Start(std::move(routine), &host);
}

}  // namespace

std::map<std::string, std::shared_ptr<ZelCoroutine>>& CoroutineController::Coroutines() {
  static std::map<std::string, std::shared_ptr<ZelCoroutine>> registry;
  return registry;
}

const ZelkorLog::ZelLog& CoroutineController::Log() {
  // With the floor at Warning (20), the Debug (5) and Info (10) messages of this class are not
  // printed, while Error (40) is.
  static const ZelkorLog::ZelLog log("CoroutineController", ZelkorLog::DebugLevels::Warning);
  return log;
}

void CoroutineController::StartCoroutine(engine::Routine routine, bool overrideIfExists,
                                         FinishedCallback onFinished) {
  StartCoroutine(std::move(routine), std::optional<std::string>(), overrideIfExists, std::move(onFinished));
}

void CoroutineController::StartCoroutine(engine::Routine routine, std::optional<std::string> key,
                                         bool overrideIfExists, FinishedCallback onFinished) {
  // The generated key has to be read here, before routine is moved into RegisterAndStart.
  const std::string resolved = key ? *key : routine.Identity().GeneratedKey();
  if (Coroutines().contains(resolved)) {
    // A refused start drops the new routine together with its onFinished; the registered one
    // carries on untouched.
    if (!overrideIfExists) {
      Log().Error("Coroutine ALREADY exists! Key: " + resolved +
                  "\nHint: You can override it or if you want multiple instances then give this coroutine a key!");
      return;
    }
    Log().Info("Coroutine already exists! It will be OVERRIDEN! Key: " + resolved);
    // The old routine is unregistered and reported as stopped before the new one starts, so
    // listeners see a finish, then a start, for the same key.
    StopCoroutine(resolved);
  }
  RegisterAndStart(resolved, std::move(routine), std::move(onFinished));
}

// Callers must have made sure that key is free, because the assignment into the registry would
// replace an existing entry without stopping it.
void CoroutineController::RegisterAndStart(const std::string& key, engine::Routine routine,
                                           FinishedCallback onFinished) {
  Log().Debug("Coroutine will be started. Key: " + key);
  auto coroutine = std::make_shared<ZelCoroutine>(key, std::move(routine), std::move(onFinished));
  coroutine->Finished.Subscribe(&CoroutineController::OnFinished);
  coroutine->Start();
  Coroutines()[key] = coroutine;
  CoroutineStarted.Raise(*coroutine);
}

void CoroutineController::StopCoroutine(const std::string& key) {
  auto& registry = Coroutines();
  auto it = registry.find(key);
  if (it == registry.end()) {
    Log().Error("Coroutine does NOT exist! Key: " + key);
    return;
  }
  // This copy keeps the routine alive after the erase, for the event raised below.
  std::shared_ptr<ZelCoroutine> routine = it->second;
  routine->Stop();
  registry.erase(it);
  CoroutineFinished.Raise(*routine, true);
  Log().Debug("Coroutine is STOPPED! Key: " + key);
}

void CoroutineController::StopCoroutine(const engine::Routine& routine) {
  if (!routine) return;
  StopCoroutine(routine.Identity().GeneratedKey());
}

bool CoroutineController::IsCoroutineRunning(const std::string& key) {
  auto& registry = Coroutines();
  auto it = registry.find(key);
  return it != registry.end() && it->second->Running();
}

bool CoroutineController::IsCoroutineRunning(const engine::Routine& routine) {
  return IsCoroutineRunning(routine.Identity().GeneratedKey());
}

void CoroutineController::OnFinished(ZelCoroutine& routine, bool isStopped) {
  routine.Finished.Unsubscribe(&CoroutineController::OnFinished);
  if (isStopped) return;  // the stop already unregistered it and raised the event
  auto& registry = Coroutines();
  auto it = registry.find(routine.Key);
  // Only the routine itself may unregister its key: an overriding routine may own it now.
  if (it == registry.end() || it->second.get() != &routine) {
    Log().Error("Coroutine does NOT exist! Key: " + routine.Key);
    return;
  }
  // The registry may hold the last reference, so keep holds the routine through the event. The key
  // is erased first, which lets a listener start a new routine under it.
  std::shared_ptr<ZelCoroutine> keep = it->second;
  registry.erase(it);
  CoroutineFinished.Raise(routine, false);
}

void CoroutineController::DoAfterGivenTime(float time, Action actionToInvoke, std::optional<std::string> key,
                                           bool overrideIfExists, bool ignoreTimeScale) {
  engine::Routine routine = ignoreTimeScale ? WaitThenActRealtime(time, std::move(actionToInvoke))
                                            : WaitThenActScaled(time, std::move(actionToInvoke));
  // Without a key there is no entry to collide with, so overrideIfExists has no effect on this
  // path.
  if (!key) {
    RunOnHost(std::move(routine));
    return;
  }
  StartCoroutine(std::move(routine), std::move(key), overrideIfExists, {});
}

void CoroutineController::DoAfterCondition(std::function<bool()> predicate, Action actionToInvoke,
                                           std::optional<std::string> key) {
  engine::Routine routine = WaitUntilThenAct(std::move(predicate), std::move(actionToInvoke));
  if (!key) {
    RunOnHost(std::move(routine));
    return;
  }
  // The registry holds one routine per key: a second registration is refused like a duplicate start.
  if (Coroutines().contains(*key)) {
    Log().Error("Coroutine ALREADY exists! Key: " + *key +
                "\nHint: You can override it or if you want multiple instances then give this coroutine a key!");
    return;
  }
  RegisterAndStart(*key, std::move(routine), {});
}

void CoroutineController::DoAfterFixedUpdate(Action actionToInvoke, std::optional<std::string> key,
                                             bool ignoreTimeScale) {
  // The step is read once, here: with a step of 0.02 s the action waits 0.02 s of real or scaled
  // time, even if the step changes afterwards.
  const float step = engine::World::Current().GetTime().FixedDeltaTime();
  engine::Routine routine = ignoreTimeScale ? WaitThenActRealtime(step, std::move(actionToInvoke))
                                            : WaitThenActScaled(step, std::move(actionToInvoke));
  if (!key) {
    RunOnHost(std::move(routine));
    return;
  }
  if (Coroutines().contains(*key)) {
    Log().Error("Coroutine ALREADY exists! Key: " + *key +
                "\nHint: You can override it or if you want multiple instances then give this coroutine a key!");
    return;
  }
  RegisterAndStart(*key, std::move(routine), {});
}

void CoroutineController::OnHostDestroyed() {
  auto& registry = Coroutines();
  // OnFinished returns early for a stopped routine, so it does not erase from the map during this
  // loop. This method does not raise CoroutineFinished for the routines it stops.
  for (auto& [key, routine] : registry) routine->Stop();
  registry.clear();
}

}  // namespace ZelkorCoroutine
