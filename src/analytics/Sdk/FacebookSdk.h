#pragma once
// FacebookSdk: our stand-in for the Facebook service's social SDK, with the
// operations the social start-up uses: whether it is initialized, initialize
// with an initialization callback and a visibility callback, the
// advertiser-tracking flag, and the app-activation event.
//
// Initialization completes at the next frame's update after Init, when the
// initialization callback runs on the main thread (through a routine). The
// visibility callback runs when the app reports the game shown or hidden
// (NotifyGameShown). Every call is recorded in the analytics log (service
// "Facebook"). Main thread.

#include <cstdint>
#include <functional>

namespace ZelkorAnalytics::Sdk {

class FacebookSdk {
 public:
  /// Name of this service in the analytics log.
  static constexpr const char* ServiceName = "Facebook";
  /// Run when the initialization has completed.
  using InitDelegate = std::function<void()>;
  /// Run with true when the game is shown, false when it is hidden.
  using VisibilityDelegate = std::function<void(bool isGameShown)>;

  /// Static class; not constructible.
  FacebookSdk() = delete;

  /// Whether the initialization has completed.
  static bool IsInitialized();
  /// Starts the initialization; onInitComplete runs at the next frame's update. A second call while one
  /// runs or after it completed does nothing.
  static void Init(InitDelegate onInitComplete, VisibilityDelegate onVisibilityChanged);
  /// Sets the advertiser-tracking flag sent with later events.
  static void SetAdvertiserTrackingEnabled(bool enabled);
  /// The advertiser-tracking flag; false until set.
  static bool AdvertiserTrackingEnabled();
  /// Logs the app's activation.
  static void ActivateApp();
  /// Number of activations logged since start.
  static int ActivationCount();
  /// The app tells the SDK that the game was shown (true) or hidden (false).
  static void NotifyGameShown(bool isGameShown);

  /// Forgets the state, as at process start (tests).
  static void Reset();
};

}  // namespace ZelkorAnalytics::Sdk
