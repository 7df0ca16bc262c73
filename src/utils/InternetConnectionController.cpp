/*
 * Tracks reachability by polling one shared probe and turning differences into events. Initialize
 * takes a first reading and starts PollRoutine; both feed TakeReachability, which alone updates
 * the stored kind and connection flag between resets. DoAfterConnectionAvailable builds on
 * StatusChanged to delay an action.
 */
#include "utils/InternetConnectionController.h"

#include <memory>
#include <string>
#include <utility>

#include "runtime/CoroutineController.h"

namespace ZelkorUtils {
namespace {

engine::Reachability& Probe() {
  static engine::Reachability probe;
  return probe;
}

}  // namespace

engine::Reachability& InternetConnectionController::ReachabilitySource() { return Probe(); }

const ZelkorLog::ZelLog& InternetConnectionController::Log() {
  static const ZelkorLog::ZelLog log("InternetConnectionController", ZelkorLog::DebugLevels::Info);
  return log;
}

void InternetConnectionController::Initialize() {
  if (_isInitialized) return;
  _isInitialized = true;
  // Reading here makes HasConnection valid as soon as Initialize returns, without waiting for the
  // routine.
  TakeReachability(Probe().Current());
  ZelkorCoroutine::CoroutineController::StartCoroutine(PollRoutine());
}

engine::Routine InternetConnectionController::PollRoutine() {
  while (true) {
    TakeReachability(Probe().Current());
    co_yield engine::WaitForSecondsRealtime{1.0F};
  }
}

void InternetConnectionController::TakeReachability(engine::NetworkReachability reachability) {
  // The stored kind starts as NotReachable, so a first reading of that kind raises nothing.
  if (reachability == _internetReachability) return;
  _internetReachability = reachability;
  const bool hadConnection = _hasConnection;
  // Handlers run between the two updates: InternetReachability already gives the new kind while
  // HasConnection still gives the old answer. A switch between two reachable kinds raises this
  // event with true and leaves StatusChanged silent.
  ConnectionSourceChanged.Raise(hadConnection);
  _hasConnection = reachability != engine::NetworkReachability::NotReachable;
  Log().Info(std::string("Reachability is ") + std::string(engine::Reachability::Name(reachability)));
  if (_hasConnection != hadConnection) StatusChanged.Raise(_hasConnection);
}

void InternetConnectionController::DoAfterConnectionAvailable(std::function<void()> action) {
  if (_hasConnection) {
    if (action) action();
    return;
  }
  // The handler needs its own token, which exists only after Subscribe returns, so both sides
  // share a heap slot that is filled afterwards.
  auto token = std::make_shared<engine::EventToken>();
  *token = StatusChanged.Subscribe([token, action = std::move(action)](bool hasConnection) {
    if (!hasConnection) return;
    // Unsubscribing during the raise keeps this handler alive until the raise ends.
    StatusChanged.Unsubscribe(*token);
    if (action) action();
  });
}

void InternetConnectionController::Reset() {
  StatusChanged.Clear();
  ConnectionSourceChanged.Clear();
  Probe() = engine::Reachability{};
  _hasConnection = false;
  _internetReachability = engine::NetworkReachability::NotReachable;
  _isInitialized = false;
}

}  // namespace ZelkorUtils
