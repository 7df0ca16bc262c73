#pragma once
// Process-wide keyed routines: start a routine under a string key, replace it,
// stop it or ask whether it runs; plus one-shot delayed actions.
//
// A keyed routine takes its first step one frame after the start call. A key
// of none (std::nullopt) is replaced by the routine's generated key (declaring
// class + routine function name); the empty string is a key of its own. All
// calls, steps, callbacks and events run on the main thread.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "runtime/ZelCoroutine.h"
#include "runtime/ZelLog.h"

namespace ZelkorCoroutine {

class CoroutineController {
 public:
  using FinishedCallback = ZelCoroutine::FinishedCallback;
  using Action = std::function<void()>;

  /// Starts routine under its generated key.
  static void StartCoroutine(engine::Routine routine, bool overrideIfExists = false,
                             FinishedCallback onFinished = {});
  /// Starts routine under key (none: the generated key); refuses a running key unless overrideIfExists.
  static void StartCoroutine(engine::Routine routine, std::optional<std::string> key, bool overrideIfExists = false,
                             FinishedCallback onFinished = {});
  /// Same, for a key given as text.
  static void StartCoroutine(engine::Routine routine, const char* key, bool overrideIfExists = false,
                             FinishedCallback onFinished = {}) {
    StartCoroutine(std::move(routine), std::optional<std::string>(key), overrideIfExists, std::move(onFinished));
  }

  /// Stops the routine registered under key.
  static void StopCoroutine(const std::string& key);
  /// Stops the routine registered under routine's generated key; no effect for none.
  static void StopCoroutine(const engine::Routine& routine);
  /// True while key is registered and running.
  static bool IsCoroutineRunning(const std::string& key);
  /// True while routine's generated key is registered and running.
  static bool IsCoroutineRunning(const engine::Routine& routine);

  /// Runs action once after time seconds (real time when ignoreTimeScale).
  static void DoAfterGivenTime(float time, Action actionToInvoke, std::optional<std::string> key = std::nullopt,
                               bool overrideIfExists = false, bool ignoreTimeScale = true);
  /// Runs action once, on the first frame in which predicate holds.
  static void DoAfterCondition(std::function<bool()> predicate, Action actionToInvoke,
                               std::optional<std::string> key = std::nullopt);
  /// Runs action once after one fixed physics step (the step length read now).
  static void DoAfterFixedUpdate(Action actionToInvoke, std::optional<std::string> key = std::nullopt,
                                 bool ignoreTimeScale = true);

  /// Raised after a keyed routine has been registered.
  static inline engine::Event<ZelCoroutine&> CoroutineStarted;
  /// Raised once per keyed routine when it is stopped (true) or its body ended (false).
  static inline engine::Event<ZelCoroutine&, bool> CoroutineFinished;

  /// The registry of keyed routines that have neither finished nor been stopped.
  static std::map<std::string, std::shared_ptr<ZelCoroutine>>& Coroutines();

  /// Forgets every keyed routine without callbacks; called when the host goes away with its routines.
  static void OnHostDestroyed();

 private:
  static void RegisterAndStart(const std::string& key, engine::Routine routine, FinishedCallback onFinished);
  static void OnFinished(ZelCoroutine& routine, bool isStopped);
  static const ZelkorLog::ZelLog& Log();
};

/// Forwarders that read as operations on a routine.
struct EnumeratorExtensions {
  static void StartCoroutine(engine::Routine routine, bool overrideIfExists = false,
                             CoroutineController::FinishedCallback onFinished = {}) {
    CoroutineController::StartCoroutine(std::move(routine), overrideIfExists, std::move(onFinished));
  }
  static void StartCoroutine(engine::Routine routine, std::optional<std::string> key, bool overrideIfExists = false,
                             CoroutineController::FinishedCallback onFinished = {}) {
    CoroutineController::StartCoroutine(std::move(routine), std::move(key), overrideIfExists, std::move(onFinished));
  }
  static void StopCoroutine(const engine::Routine& routine) { CoroutineController::StopCoroutine(routine); }
  /// Stops the routine under key; the routine argument is not used.
  static void StopCoroutine(const engine::Routine& /*routine*/, const std::string& key) {
    CoroutineController::StopCoroutine(key);
  }
};

/// Forwarder that reads as an operation on an action.
struct ActionExtensions {
  static void DoAfterGivenTime(CoroutineController::Action action, float time,
                               std::optional<std::string> key = std::nullopt) {
    CoroutineController::DoAfterGivenTime(time, std::move(action), std::move(key), false, true);
  }
};

}  // namespace ZelkorCoroutine
