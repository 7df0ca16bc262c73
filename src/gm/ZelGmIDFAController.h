#pragma once
// ZelGmIDFAController: decides whether and when to ask the user for the
// app-tracking permission (iOS "IDFA"), through the system dialog or first
// through the game's own overlay, and tells the client the outcome.
//
// The permission exists only on iOS. On every other platform the status stays
// NotNecessary, every attempt completes at once (its callback runs), and only
// the stored bookkeeping changes. On iOS the system side is reached through a
// SystemPrompt that the iOS build installs; without one iOS behaves like the
// other platforms.
//
// iOS decision: every attempt counts in IDFAAuthorizationTotalTryCount. An
// attempt asks when overrideInterval is set, or when the count reaches
// "idfaAuthorizationInitialThreshold" and then every "idfaAuthorizationInterval"
// attempts. The system dialog itself is shown at most once per installation
// (IDFAAuthorizationRequested). Main thread.

#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/Event.h"
#include "gm/Models/IDFAAuthorizationStatus.h"
#include "gm/RemoteSettings/RemoteBool.h"
#include "gm/RemoteSettings/RemoteInt.h"
#include "runtime/ZelLog.h"

namespace ZelkorGM {

class ZelGmIDFAController {
 public:
  /// Run once the current authorization attempt is over.
  using Callback = std::function<void()>;
  /// The operating system's side of the permission, installed by an iOS build.
  struct SystemPrompt {
    /// The current system status.
    std::function<Models::IDFAAuthorizationStatus()> GetStatus;
    /// Shows the system dialog; the answer is passed back on the main thread.
    std::function<void(std::function<void(Models::IDFAAuthorizationStatus)>)> Request;
  };

  /// Static class; not constructible.
  ZelGmIDFAController() = delete;

  /// The user's decision is known.
  static inline engine::Event<Models::IDFAAuthorizationStatus> AuthorizationStatusChanged;
  /// The custom overlay should be shown (atStart, isInitial).
  static inline engine::Event<bool, bool> IDFACustomUiAuthorizationInitiated;
  /// The system dialog is being shown (atStart, isInitial, try count).
  static inline engine::Event<bool, bool, int> IDFANativeUiAuthorizationInitiated;
  /// The current status; NotNecessary at start.
  static inline Models::IDFAAuthorizationStatus IDFAAuthorizationStatus = Models::IDFAAuthorizationStatus::NotNecessary;

  /// Creates the four remote variables; run once when the app has loaded (later calls do nothing).
  static void Initialize();
  /// Starts an attempt; callback runs once the attempt is over (at once where no permission exists).
  static void TryToInitiateAuthorization(bool overrideInterval, bool atStart, Callback callback);
  /// Asks through the custom overlay when "idfaAuthorizationWithCustomUi" is on, else directly.
  static void TriggerRequestAuthorization(bool atStart, bool isInitial);
  /// Asks through the system dialog (once per installation, when "idfaAuthorizationEnabled").
  static void RequestAuthorization(bool atStart, bool isInitial);
  /// Runs and clears the stored callback.
  static void ExecuteCallback();
  /// Whether the system permission applies here (logs the reason when it does not).
  static bool IsAuthorizationNeeded();

  /// "idfaAuthorizationRequested" (1 or 0).
  static bool IDFAAuthorizationRequested();
  static void SetIDFAAuthorizationRequested(bool value);
  /// "idfaAuthorizationTotalTryCount" (0 when absent).
  static int IDFAAuthorizationTotalTryCount();
  static void SetIDFAAuthorizationTotalTryCount(int value);
  /// "idfaAuthorizationInGameInitialShown" (1 or 0).
  static bool IDFAAuthorizationInGameInitialShown();
  static void SetIDFAAuthorizationInGameInitialShown(bool value);

  /// Installs the iOS system side; an empty prompt removes it.
  static void SetSystemPrompt(SystemPrompt prompt);

  /// Forgets the status, callback, subscribers and remote variables, as at process start.
  static void Reset();

 private:
  static constexpr std::string_view _idfaAuthorizationRequestedKey = "idfaAuthorizationRequested";
  static constexpr std::string_view _idfaAuthorizationTotalTryCountKey = "idfaAuthorizationTotalTryCount";
  static constexpr std::string_view _idfaAuthorizationInGameInitialShownKey = "idfaAuthorizationInGameInitialShown";
  static bool IsIos();
  static bool IsDue(bool overrideInterval, int tryCount);
  static const ZelkorLog::ZelLog& Log();

  static inline Callback _callback;
  static inline std::unique_ptr<RemoteSettings::RemoteInt> _idfaAuthorizationInterval;
  static inline std::unique_ptr<RemoteSettings::RemoteInt> _idfaAuthorizationInitialThreshold;
  static inline std::unique_ptr<RemoteSettings::RemoteBool> _idfaAuthorizationEnabled;
  static inline std::unique_ptr<RemoteSettings::RemoteBool> _idfaAuthorizationWithCustomUi;
};

}  // namespace ZelkorGM
