#pragma once
// ZelGmRemoteSettings: the remote settings provider backed by the GM client.
// The handshake response carries the settings as JSON text under "settings";
// the text is kept in the key-value store under the same key, so a later run
// that starts offline (status WaitingToConnectInternet or Failed) reports the
// stored settings instead. A handshake that succeeds after an offline start
// replaces them and reports again. Main thread.

#include <string>
#include <string_view>

#include "gm/RemoteSettings/ZelRemoteSettingsProvider.h"
#include "gm/ZelGm.h"

namespace ZelkorGM::RemoteSettings {

class ZelGmRemoteSettings final : public ZelRemoteSettingsProvider {
 public:
  /// Subscribes to ZelGm::Initialized and ZelGm::StatusChanged.
  ZelGmRemoteSettings();
  /// Unsubscribes from the GM client.
  ~ZelGmRemoteSettings() override;

  /// Takes the settings of a successful handshake (or, when it carried none, falls back to the
  /// stored ones if nothing has been reported yet).
  void VelGmOnInitialized(const ZelGm::Parameters& parameters, const ZelGmGameSettings& gameSettings);
  /// Starts the offline mode when the status becomes WaitingToConnectInternet or Failed.
  void VelGmOnStatusChanged(ZelGm::InitializationStatus status);
  /// Reports the stored settings, or failure when none are stored. Runs at most once.
  void InitializeInOfflineMode();

  bool HasKey(std::string_view key) const override;
  int GetInt(std::string_view key, int defaultValue) const override;
  float GetFloat(std::string_view key, float defaultValue) const override;
  bool GetBool(std::string_view key, bool defaultValue) const override;
  std::string GetString(std::string_view key, const std::string& defaultValue) const override;
  ZelkorUtils::JsonMap GetObject(std::string_view key, const ZelkorUtils::JsonMap& defaultValue) const override;

  /// The settings in use (empty until some arrived).
  static const ZelkorUtils::JsonMap& Settings() { return _settings; }
  /// Empties the settings, as at process start (tests, tools).
  static void ClearSettings() { _settings = ZelkorUtils::JsonMap(); }

 protected:
  const ZelkorUtils::JsonValue::List* FindList(std::string_view key) const override;

 private:
  /// The key of the settings in the handshake response and in the key-value store.
  static constexpr std::string_view _remoteSettingsKey = "settings";

  bool CheckReceived() const;
  const ZelkorUtils::JsonValue* Find(std::string_view key) const;

  static inline ZelkorUtils::JsonMap _settings;
  bool _offlineModeStarted = false;
};

}  // namespace ZelkorGM::RemoteSettings
