#pragma once
// Wires the GM client's events to the common screens, once per process:
// an update requirement registers the update-required popup ahead of every
// waiting popup; a request for the custom tracking-authorization overlay
// opens it now, or at the next overlay close when another overlay is up.
// It also shows the no-connection notice when the connectivity monitor
// reports a lost connection (the notice closes itself when it is back);
// that notice too waits for the next overlay close when another is up.
// Main thread only.

#include "engine/core/Event.h"

namespace Game::ZelkorTemplates::UI::Common::Scripts {

class CommonUiController {
 public:
  CommonUiController() = delete;

  /// Subscribes to the events; later calls do nothing.
  static void Initialize();
  /// Unsubscribes and forgets the remembered request, as at process start (tests).
  static void Reset();

  /// The GM controller found the installed version too old.
  static void OnUpdateRequired();
  /// The authorization controller asks for the custom overlay.
  static void OnCustomUiAuthorizationInitiated(bool openedAtStart, bool isInitial);
  /// The connectivity monitor's report.
  static void OnConnectionStatusChanged(bool hasConnection);

 private:
  // A one-shot wait for the next overlay close.
  struct Wait {
    engine::EventToken Token;
    bool Waiting = false;
  };
  static void OpenAuthorizationOverlay();
  static void OpenNoInternetOverlay();
  // Runs open once, after the next overlay close (of any type); one wait at a time per kind.
  static void AfterNextOverlayClose(Wait& wait, void (*open)());
  static void DropWait(Wait& wait);

  static Wait _authorizationWait;
  static Wait _noInternetWait;
  static inline bool _initialized = false;
  static inline bool _openedAtStart = false;
  static inline bool _isInitial = false;
};

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts
