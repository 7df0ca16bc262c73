#pragma once
// ZelRemoteSettingsProvider: the source of remote settings — a flat map of
// tunable values that the GM service sets per player — read through typed
// getters or through remote variables (RemoteBool, RemoteInt, …).
//
// Lifecycle: not received → the outcome is known (settings received, or not)
// → one fixed physics step of game time later "initialized", for good. Each
// report raises RemoteSettingsReceived at once and Initialized one fixed step
// later; a later report (a handshake that succeeds after an offline start)
// raises both again. Main thread.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "gm/detail/GmConvert.h"
#include "runtime/ZelLog.h"
#include "utils/JsonMap.h"

namespace ZelkorGM::RemoteSettings {

class ZelRemoteSettingsProvider {
 public:
  virtual ~ZelRemoteSettingsProvider() = default;
  ZelRemoteSettingsProvider(const ZelRemoteSettingsProvider&) = delete;
  ZelRemoteSettingsProvider& operator=(const ZelRemoteSettingsProvider&) = delete;

  /// Raised one fixed physics step after an outcome is known, with whether settings are available.
  engine::Event<bool> Initialized;
  /// Raised as soon as an outcome is known; remote variables update themselves here.
  engine::Event<bool> RemoteSettingsReceived;
  /// Set together with Initialized; never cleared.
  bool IsInitialized = false;
  /// Whether a settings map is available (received now or stored by an earlier run).
  bool IsRemoteSettingsReceived = false;

  /// Runs callback now when initialized, otherwise once, at the next Initialized (whatever its flag).
  void DoAfterInitialized(std::function<void()> callback);
  /// Records the outcome, raises RemoteSettingsReceived, and Initialized one fixed step later.
  void SetRemoteSettingsReceived(bool isSuccess);

  /// Whether the settings hold key.
  virtual bool HasKey(std::string_view key) const = 0;
  /// The value of key as a 32-bit integer; defaultValue when absent.
  virtual int GetInt(std::string_view key, int defaultValue) const = 0;
  /// The value of key as a float; defaultValue when absent.
  virtual float GetFloat(std::string_view key, float defaultValue) const = 0;
  /// The value of key as a boolean; defaultValue when absent.
  virtual bool GetBool(std::string_view key, bool defaultValue) const = 0;
  /// The value of key as text; defaultValue when absent.
  virtual std::string GetString(std::string_view key, const std::string& defaultValue) const = 0;
  /// The map under key, or a copy of defaultValue.
  virtual ZelkorUtils::JsonMap GetObject(std::string_view key, const ZelkorUtils::JsonMap& defaultValue) const = 0;
  /// The list under key with every element converted to T (elements that do not convert are
  /// skipped); a copy of defaultValue when absent, not a list, or when nothing converted.
  template <class T>
  std::vector<T> GetArray(std::string_view key, const std::vector<T>& defaultValue) const;

  /// Expires when the provider is destroyed; remote variables hold it to know whether to unsubscribe.
  std::weak_ptr<const void> LifetimeToken() const { return _life; }

 protected:
  ZelRemoteSettingsProvider() = default;

  /// The list under key for GetArray, or nullptr (having logged why, where that is an error).
  virtual const ZelkorUtils::JsonValue::List* FindList(std::string_view key) const = 0;

  /// "[ZelRemoteSettingsProvider]" at Info level.
  ZelkorLog::ZelLog Log{"ZelRemoteSettingsProvider", ZelkorLog::DebugLevels::Info};

 private:
  std::shared_ptr<char> _life = std::make_shared<char>(0);
};

template <class T>
std::vector<T> ZelRemoteSettingsProvider::GetArray(std::string_view key, const std::vector<T>& defaultValue) const {
  std::vector<T> result(defaultValue);
  const ZelkorUtils::JsonValue::List* list = FindList(key);
  if (list == nullptr) return result;
  std::vector<T> converted;
  converted.reserve(list->size());
  for (const ZelkorUtils::JsonValue& element : *list) {
    if (std::optional<T> value = detail::GmConvert::To<T>(element)) converted.push_back(std::move(*value));
  }
  return converted.empty() ? result : converted;
}

}  // namespace ZelkorGM::RemoteSettings
