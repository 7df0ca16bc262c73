/*
 * Fills one static settings map from the handshake or, failing that, from the text saved by an
 * earlier one, and answers typed reads from it. VelGmOnInitialized handles the online outcome and
 * VelGmOnStatusChanged the offline one; each reports through SetRemoteSettingsReceived, which
 * tells the listeners. An offline start keeps the Initialized subscription, so a later handshake
 * can still replace the map. The getters pass CheckReceived first, so without received settings
 * they log an error and return the caller's default.
 */
#include "gm/RemoteSettings/ZelGmRemoteSettings.h"

#include <optional>
#include <utility>

#include "engine/io/PlayerPrefs.h"
#include "gm/detail/GmConvert.h"
#include "utils/Json.h"

namespace ZelkorGM::RemoteSettings {
namespace {

using detail::GmConvert;
using ZelkorUtils::JsonMap;
using ZelkorUtils::JsonValue;

// Yields a map only for text that parses to an object; a parse error or another JSON value, such
// as "[1]", gives nullopt.
std::optional<JsonMap> DecodeObject(std::string_view text) {
  ZelkorUtils::JsonResult decoded = ZelkorUtils::Json::Deserialize(text);
  if (decoded.HasError()) return std::nullopt;
  JsonValue value = std::move(decoded).Value();
  if (JsonMap* map = value.AsMap()) return std::move(*map);
  return std::nullopt;
}

}  // namespace

ZelGmRemoteSettings::ZelGmRemoteSettings() {
  ZelGm::Initialized.Subscribe(this, &ZelGmRemoteSettings::VelGmOnInitialized);
  ZelGm::StatusChanged.Subscribe(this, &ZelGmRemoteSettings::VelGmOnStatusChanged);
}

ZelGmRemoteSettings::~ZelGmRemoteSettings() {
  ZelGm::Initialized.Unsubscribe(this, &ZelGmRemoteSettings::VelGmOnInitialized);
  ZelGm::StatusChanged.Unsubscribe(this, &ZelGmRemoteSettings::VelGmOnStatusChanged);
}

void ZelGmRemoteSettings::VelGmOnInitialized(const ZelGm::Parameters& parameters,
                                             const ZelGmGameSettings& /*gameSettings*/) {
  // One handshake settles the outcome, so both subscriptions end here and a later status can no
  // longer start the offline mode.
  ZelGm::Initialized.Unsubscribe(this, &ZelGmRemoteSettings::VelGmOnInitialized);
  ZelGm::StatusChanged.Unsubscribe(this, &ZelGmRemoteSettings::VelGmOnStatusChanged);

  const JsonValue* value = parameters.Find(_remoteSettingsKey);
  if (value == nullptr) {
    Log.Debug("Server did NOT return any RemoteSettings");
    // Nothing else changes; but a game that has not been told anything yet would wait forever,
    // so it gets the stored settings (or the failure report) the offline start would give.
    if (!_offlineModeStarted) InitializeInOfflineMode();
    return;
  }
  const std::string text = value->ToText();
  std::optional<JsonMap> settings = DecodeObject(text);
  if (!settings) {
    // An unreadable text must not replace settings that work; it counts as none received.
    Log.Error("RemoteSettings can NOT be parsed! They are ignored.");
    if (!_offlineModeStarted) InitializeInOfflineMode();
    return;
  }
  // The map is filled before the report, because RemoteSettingsReceived makes remote variables
  // read it at once. The text is saved as it was received, for a later offline start to decode.
  _settings = std::move(*settings);
  engine::PlayerPrefs::SetString(_remoteSettingsKey, text);
  SetRemoteSettingsReceived(true);
}

void ZelGmRemoteSettings::VelGmOnStatusChanged(ZelGm::InitializationStatus status) {
  if (status != ZelGm::InitializationStatus::WaitingToConnectInternet &&
      status != ZelGm::InitializationStatus::Failed) {
    return;
  }
  // Only this event is dropped; Initialized stays subscribed for a handshake that succeeds on a
  // retry.
  ZelGm::StatusChanged.Unsubscribe(this, &ZelGmRemoteSettings::VelGmOnStatusChanged);
  InitializeInOfflineMode();
}

void ZelGmRemoteSettings::InitializeInOfflineMode() {
  if (_offlineModeStarted) return;
  _offlineModeStarted = true;
  bool success = false;
  if (engine::PlayerPrefs::HasKey(_remoteSettingsKey)) {
    // A stored text that does not decode leaves the map as it was and is reported as a failure.
    if (std::optional<JsonMap> stored = DecodeObject(engine::PlayerPrefs::GetString(_remoteSettingsKey))) {
      _settings = std::move(*stored);
      success = true;
    }
  }
  SetRemoteSettingsReceived(success);
}

bool ZelGmRemoteSettings::CheckReceived() const {
  if (IsRemoteSettingsReceived) return true;
  Log.Error("VelRemoteSettings did NOT received!");
  return false;
}

const JsonValue* ZelGmRemoteSettings::Find(std::string_view key) const { return _settings.Find(key); }

bool ZelGmRemoteSettings::HasKey(std::string_view key) const { return CheckReceived() && Find(key) != nullptr; }

int ZelGmRemoteSettings::GetInt(std::string_view key, int defaultValue) const {
  if (!CheckReceived()) return defaultValue;
  const JsonValue* value = Find(key);
  if (value == nullptr) return defaultValue;
  // The default covers only missing settings or a missing key: with defaultValue 5, a value that
  // ParseInt32 rejects gives 0, not 5. GetFloat and GetBool follow the same pattern with 0.0 and
  // false.
  return GmConvert::ParseInt32(value->ToText()).value_or(0);
}

float ZelGmRemoteSettings::GetFloat(std::string_view key, float defaultValue) const {
  if (!CheckReceived()) return defaultValue;
  const JsonValue* value = Find(key);
  if (value == nullptr) return defaultValue;
  return GmConvert::ParseFloat(value->ToText()).value_or(0.0F);
}

bool ZelGmRemoteSettings::GetBool(std::string_view key, bool defaultValue) const {
  if (!CheckReceived()) return defaultValue;
  const JsonValue* value = Find(key);
  if (value == nullptr) return defaultValue;
  return GmConvert::ParseBool(value->ToText()).value_or(false);
}

std::string ZelGmRemoteSettings::GetString(std::string_view key, const std::string& defaultValue) const {
  if (!CheckReceived()) return defaultValue;
  const JsonValue* value = Find(key);
  return value == nullptr ? defaultValue : value->ToText();
}

JsonMap ZelGmRemoteSettings::GetObject(std::string_view key, const JsonMap& defaultValue) const {
  JsonMap result(defaultValue);
  if (!CheckReceived()) return result;
  const JsonValue* value = Find(key);
  if (value != nullptr) {
    // A value that is not a map is treated like a missing key, without an error in the log.
    if (const JsonMap* map = value->AsMap()) return *map;
  }
  return result;
}

const JsonValue::List* ZelGmRemoteSettings::FindList(std::string_view key) const {
  if (!CheckReceived()) return nullptr;
  const JsonValue* value = Find(key);
  // A missing key returns quietly; a value of another type is logged below. GetArray turns either
  // nullptr into its default.
  if (value == nullptr) return nullptr;
  const JsonValue::List* list = value->AsList();
  if (list == nullptr) Log.Error("Incoming object is NOT list!!!!");
  return list;
}

}  // namespace ZelkorGM::RemoteSettings
