/*
 * Keeps the SDK's state in one process-wide struct and completes the start-up later through the
 * coroutine controller. Init marks the state as initializing, and the deferred routine marks it
 * initialized before it runs the caller's callback. A generation counter ties each scheduled
 * completion to the state it was started for.
 */
#include "analytics/Sdk/FacebookSdk.h"

#include <utility>

#include "analytics/Sdk/AnalyticsLog.h"
#include "runtime/CoroutineController.h"

namespace ZelkorAnalytics::Sdk {
namespace {

struct State {
  FacebookSdk::VisibilityDelegate onVisibilityChanged;
  bool initializing = false;
  bool initialized = false;
  bool advertiserTrackingEnabled = false;
  int activations = 0;
};

State& TheState() {
  static State state;
  return state;
}

// Completions scheduled before a Reset belong to a forgotten SDK and are dropped.
std::uint64_t& Generation() {
  static std::uint64_t generation = 1;
  return generation;
}

}  // namespace

bool FacebookSdk::IsInitialized() { return TheState().initialized; }

void FacebookSdk::Init(InitDelegate onInitComplete, VisibilityDelegate onVisibilityChanged) {
  State& s = TheState();
  // An ignored call loses both of its delegates: the first visibility handler stays in place and
  // the new onInitComplete never runs.
  if (s.initializing || s.initialized) return;
  s.initializing = true;
  s.onVisibilityChanged = std::move(onVisibilityChanged);
  AnalyticsLog::Append(ServiceName, "Init");
  // Captured by value for the check in the routine. If it is 1 here and a Reset comes before the
  // next update, Generation() is 2 by then and the completion leaves the fresh state alone.
  const std::uint64_t generation = Generation();
  // At the next frame's update, the way the platform SDK answers after its own start-up.
  ZelkorCoroutine::CoroutineController::DoAfterCondition([] { return true; },
                                                         [generation, onInitComplete = std::move(onInitComplete)] {
                                                           if (generation != Generation()) return;
                                                           State& state = TheState();
                                                           state.initializing = false;
                                                           state.initialized = true;
                                                           AnalyticsLog::Append(ServiceName, "InitComplete");
                                                           // Runs last, so that IsInitialized already answers
                                                           // true inside the callback.
                                                           if (onInitComplete) onInitComplete();
                                                         });
}

void FacebookSdk::SetAdvertiserTrackingEnabled(bool enabled) {
  TheState().advertiserTrackingEnabled = enabled;
  AnalyticsLog::Append(ServiceName, "SetAdvertiserTrackingEnabled", {{"enabled", enabled}});
}

bool FacebookSdk::AdvertiserTrackingEnabled() { return TheState().advertiserTrackingEnabled; }

void FacebookSdk::ActivateApp() {
  State& s = TheState();
  ++s.activations;
  // The entry takes the flag as it stands now, so the flag has to be set before the activation to
  // appear in it.
  AnalyticsLog::Append(ServiceName, "ActivateApp", {{"advertiserTrackingEnabled", s.advertiserTrackingEnabled}});
}

int FacebookSdk::ActivationCount() { return TheState().activations; }

void FacebookSdk::NotifyGameShown(bool isGameShown) {
  // Calls a copy, so the running handler stays alive even if it calls Reset, which replaces the
  // stored one.
  const VisibilityDelegate handler = TheState().onVisibilityChanged;
  if (handler) handler(isGameShown);
}

void FacebookSdk::Reset() {
  TheState() = State{};
  ++Generation();
}

}  // namespace ZelkorAnalytics::Sdk
