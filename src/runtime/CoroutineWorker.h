#pragma once
// The scene object that hosts every keyed routine and delayed action.

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace ZelkorCoroutine {

class ZelCoroutine;

class CoroutineWorker : public engine::Component {
 public:
  /// The host, created on first need as "_CoroutineWorker" (kept across scene loads), re-created if destroyed.
  static CoroutineWorker& Instance();

  /// Keys of the keyed routines that run now; for inspection only.
  std::vector<std::string> ActiveCoroutines;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnCoroutineStarted(ZelCoroutine& routine);
  void OnCoroutineFinished(ZelCoroutine& routine, bool isStopped);
};

}  // namespace ZelkorCoroutine
