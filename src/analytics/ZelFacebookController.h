#pragma once
// ZelFacebookController: the start-up of the social service (Facebook) at
// app load. Initializes the social SDK once per process, sets its
// advertiser-tracking flag from the tracking authorization (on platforms
// without the permission the flag is true; on iOS an undecided user is waited
// for) and logs the app's activation. While the SDK reports the game hidden,
// the game's time scale is 0. Static class; main thread.

#include "gm/Models/IDFAAuthorizationStatus.h"
#include "runtime/ZelLog.h"

namespace ZelkorFacebook {

class ZelFacebookController {
 public:
  /// Static class; not constructible.
  ZelFacebookController() = delete;

  /// Initializes the social SDK, or goes on at once when it already is. Run when the app has loaded.
  static void Initialize();
  /// The SDK's initialization callback.
  static void InitCallback();
  /// Sets the advertiser-tracking flag (or waits for the user's decision) and activates the app.
  static void OnInitialize();
  /// Logs the app's activation with the SDK.
  static void ActivateApp();
  /// The user's tracking decision: sets the flag from it and activates the app.
  static void OnAuthorizationStatusChanged(ZelkorGM::Models::IDFAAuthorizationStatus status);
  /// The SDK's visibility callback: time scale 1 while the game is shown, 0 while hidden.
  static void OnGameVisibilityChanged(bool isGameShown);

  /// Stops waiting for the tracking decision, as at process start (tests).
  static void Reset();

 private:
  static const ZelkorLog::ZelLog& _log();
};

}  // namespace ZelkorFacebook
