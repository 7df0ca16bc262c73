/*
 * Provides the scene object on which routines run and mirrors the registered keys for inspection.
 * Instance creates it on demand and remembers it weakly; Awake subscribes to the controller's
 * static events, which keep ActiveCoroutines current. When the remembered host is destroyed, the
 * controller's registry is emptied too.
 */
#include "runtime/CoroutineWorker.h"

#include <algorithm>

#include "engine/core/World.h"
#include "runtime/CoroutineController.h"

namespace ZelkorCoroutine {
namespace {
engine::Weak<CoroutineWorker> gInstance;
}  // namespace

CoroutineWorker& CoroutineWorker::Instance() {
  if (CoroutineWorker* worker = gInstance.GetLive()) return *worker;
  auto& obj = engine::World::Current().GetScene().CreateGameObject("_CoroutineWorker");
  obj.MarkDontDestroyOnLoad();
  auto& worker = obj.AddComponent<CoroutineWorker>();
  gInstance = &worker;
  return worker;
}

void CoroutineWorker::Awake() {
  CoroutineController::CoroutineStarted.Subscribe(this, &CoroutineWorker::OnCoroutineStarted);
  CoroutineController::CoroutineFinished.Subscribe(this, &CoroutineWorker::OnCoroutineFinished);
}

void CoroutineWorker::OnDestroy() {
  // The events are static and outlive this component, so its handlers must be removed here.
  CoroutineController::CoroutineStarted.Unsubscribe(this, &CoroutineWorker::OnCoroutineStarted);
  CoroutineController::CoroutineFinished.Unsubscribe(this, &CoroutineWorker::OnCoroutineFinished);
  // The routines this host ran end with it; their keys must not stay registered forever.
  if (gInstance.Get() == this) CoroutineController::OnHostDestroyed();
}

void CoroutineWorker::OnCoroutineStarted(ZelCoroutine& routine) { ActiveCoroutines.push_back(routine.Key); }

void CoroutineWorker::OnCoroutineFinished(ZelCoroutine& routine, bool /*isStopped*/) {
  auto it = std::find(ActiveCoroutines.begin(), ActiveCoroutines.end(), routine.Key);
  // A key that is not in the list is ignored, for example when its routine started before this
  // host subscribed.
  if (it != ActiveCoroutines.end()) ActiveCoroutines.erase(it);
}

}  // namespace ZelkorCoroutine
