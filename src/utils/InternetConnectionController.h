#pragma once
// InternetConnectionController: the connectivity monitor. It polls the
// device's network reachability once per second of real time on the main
// thread (a keyed routine), tells whether any connection exists, raises an
// event when that changes and runs actions once a connection is available.
// It never contacts a server: "connected" means the OS has a route out.
//
// Before Initialize() it reports no connection. Tests pin the answer through
// ReachabilitySource().SetOverride(...); the next poll picks it up.

#include <functional>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/net/Reachability.h"
#include "runtime/ZelLog.h"

namespace ZelkorUtils {

class InternetConnectionController {
 public:
  /// Static class; not constructible.
  InternetConnectionController() = delete;

  /// Raised with the new value when HasConnection changes. Main thread.
  static inline engine::Event<bool> StatusChanged;
  /// Raised when the kind of reachability changes, before HasConnection is updated, with its old value.
  static inline engine::Event<bool> ConnectionSourceChanged;
  /// Kept for callers that read it; nothing here pings.
  static inline int PingTimeOutDuration = 100;

  /// Starts the monitor once per process: reads the reachability now, then polls every second.
  static void Initialize();
  /// Whether the last poll found any reachability; false before Initialize.
  static bool HasConnection() { return _hasConnection; }
  /// Runs action now when connected, otherwise once, at the first change to connected.
  static void DoAfterConnectionAvailable(std::function<void()> action);

  /// The OS probe the monitor polls; set an override on it to simulate going off- or online.
  static engine::Reachability& ReachabilitySource();
  /// The reachability kind seen by the last poll.
  static engine::NetworkReachability InternetReachability() { return _internetReachability; }

  /// Forgets all state and subscribers, as at process start (tests, tools). The polling routine
  /// belongs to the world it was started in and ends with it.
  static void Reset();

 private:
  static void TakeReachability(engine::NetworkReachability reachability);
  static engine::Routine PollRoutine();
  static const ZelkorLog::ZelLog& Log();

  static inline bool _hasConnection = false;
  static inline engine::NetworkReachability _internetReachability = engine::NetworkReachability::NotReachable;
  static inline bool _isInitialized = false;
};

}  // namespace ZelkorUtils
