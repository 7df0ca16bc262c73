#pragma once
// RemoteVariable: a value declared in code with a remote settings key and a
// local default. It holds the default until the settings arrive, then takes
// the remote value at every report in which the key exists (and keeps its
// last value otherwise). A variable created after the settings arrived takes
// the remote value at construction. Main thread; not copyable (the provider
// calls it back by address).

#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "runtime/ZelLog.h"

namespace ZelkorGM::RemoteSettings {

class ZelRemoteSettingsProvider;

class RemoteVariable {
 public:
  virtual ~RemoteVariable();
  RemoteVariable(const RemoteVariable&) = delete;
  RemoteVariable& operator=(const RemoteVariable&) = delete;

  /// Raised each time the remote value has been taken over.
  engine::Event<> ValueUpdated;
  /// Set the first time the remote value was taken over.
  bool IsUpdated = false;
  /// The settings key.
  std::string RemoteKey;

  /// The value as text (ConvertToString()).
  virtual std::string ToString() const { return ConvertToString(); }
  /// The value as text.
  virtual std::string ConvertToString() const = 0;
  /// Reads the typed value from the provider.
  virtual void UpdateValue() = 0;
  /// The value as text.
  operator std::string() const { return ConvertToString(); }  // NOLINT(google-explicit-constructor)

  /// Takes the remote value when settings are available and hold the key (the flag is not used).
  void TryUpdateValue(bool isSuccess);

 protected:
  explicit RemoteVariable(std::string key);
  /// Takes the current remote value and subscribes to later reports; the typed constructor calls
  /// it once its value exists (virtual calls do not reach it from this base's constructor).
  void Attach();
  /// The provider while it exists, else nullptr.
  ZelRemoteSettingsProvider* Provider() const;

  /// "[RemoteVariable]" at Info level.
  ZelkorLog::ZelLog _log{"RemoteVariable", ZelkorLog::DebugLevels::Info};

 private:
  ZelRemoteSettingsProvider* _provider = nullptr;
  std::weak_ptr<const void> _providerLife;
};

}  // namespace ZelkorGM::RemoteSettings
