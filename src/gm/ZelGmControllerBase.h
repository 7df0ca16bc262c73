#pragma once
// ZelGmControllerBase: the scene component that starts the GM client and
// keeps it company for the life of the process (it survives scene changes).
//
// Creation: starts the connectivity monitor, applies the service settings,
// constructs the GM facade and listens to the live tuner. Start: builds the
// configuration from the game id and secret key and starts the handshake;
// the controller's Initialized fires when the remote settings are ready —
// one fixed physics step after a handshake that carried them, or after the
// offline start that reports the stored ones — and the game waits on it
// (DoAfterInitialized). It then may ask for tracking authorization and checks
// whether the installed version is too old (UpdateRequired).
//
// It relays the app's pause, focus and quit notifications, except those of
// the first fixed step (the ones the platform delivers while starting), and
// turns each applied quality setting into a render resolution. Main thread.

#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "gm/GameSettings.h"
#include "gm/GmSettings.h"
#include "gm/RemoteSettings/RemoteBool.h"
#include "runtime/SingletonBehaviour.h"
#include "runtime/ZelLog.h"

namespace ZelkorGM {

class ZelGmControllerBase : public ZelkorUtils::SingletonBehaviour<ZelGmControllerBase> {
 public:
  /// A controller for the deployment's service settings and the designer's game settings.
  explicit ZelGmControllerBase(GmSettings settings = {}, GameSettings gameSettings = {});
  /// Stops listening to the live tuner.
  ~ZelGmControllerBase() override;

  /// The client's start-up is complete. Main thread.
  static inline engine::Event<> Initialized;
  /// Relayed pause notification (true when paused).
  static inline engine::Event<bool> PauseStateChanged;
  /// Relayed focus notification (true when focused).
  static inline engine::Event<bool> FocusStateChanged;
  /// Relayed quit notification.
  static inline engine::Event<> ApplicationQuit;
  /// The installed version is older than the server's minimum.
  static inline engine::Event<> UpdateRequired;
  /// The render resolution was changed by a quality setting (width, height in pixels).
  static inline engine::Event<int, int> ResolutionChanged;

  /// Whether the start-up is complete.
  static bool IsInitialized() { return _isInitialized; }
  /// Runs callback now when the start-up is complete, otherwise once, when it completes.
  static void DoAfterInitialized(std::function<void()> callback);
  /// Whether the server's minimum version is above this version; none before the handshake.
  std::optional<bool> IsUpdateRequired() const;

  /// Key-value store "IsCustomBuildNumberUsageForced" (1 or 0).
  static bool IsCustomBuildNumberUsageForced();
  static void SetIsCustomBuildNumberUsageForced(bool value);
  /// Key-value store "CustomBuildNumber" (0 when absent).
  static float CustomBuildNumber();
  static void SetCustomBuildNumber(float value);

  /// Remote "idfaAuthenticationOnInitialize": ask for tracking authorization at start.
  RemoteSettings::RemoteBool IdfaAuthenticationOnInitialize{"idfaAuthenticationOnInitialize", true};

  /// Forgets the start-up state and every subscriber, as at process start (tests, tools).
  static void Reset();

 protected:
  void OnAwake() override;
  void OnDestroy() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationQuit() override;
  /// Sets the resolution for qualitySetting (1 … 10): (setting + 8) / 18 of the tuner's initial size.
  virtual void OnQualitySettingsApplied(int qualitySetting);

  /// Named after the run-time class ("ZelGmController"), at Debug level.
  ZelkorLog::ZelLog Log{"ZelGmControllerBase", ZelkorLog::DebugLevels::Debug};

 private:
  static void SetIsInitialized(bool value);
  void AfterStart();
  void StopListeningToLiveTune();

  std::int32_t _gameId = 0;
  std::string _secretKey;
  GameSettings _gameSettings;
  GmSettings _settings;
  bool _firstFrame = false;
  static inline bool _isInitialized = false;
};

}  // namespace ZelkorGM
