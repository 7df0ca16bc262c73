/*
 * Ties a remote variable to its provider: Attach finds the provider, takes a first value and
 * subscribes, and each later report runs TryUpdateValue, which calls the typed UpdateValue only
 * when the key exists.
 */
#include "gm/RemoteSettings/RemoteVariable.h"

#include <utility>

#include "gm/RemoteSettings/ZelRemoteSettingsProvider.h"
#include "gm/ZelGm.h"

namespace ZelkorGM::RemoteSettings {

RemoteVariable::RemoteVariable(std::string key) : RemoteKey(std::move(key)) {}

RemoteVariable::~RemoteVariable() {
  // The provider may be destroyed first, so its token is checked before the pointer is used.
  if (ZelRemoteSettingsProvider* provider = Provider()) {
    provider->RemoteSettingsReceived.Unsubscribe(this, &RemoteVariable::TryUpdateValue);
  }
}

void RemoteVariable::Attach() {
  // With no key there is no provider, so later calls of TryUpdateValue do nothing.
  if (RemoteKey.empty()) return;
  ZelRemoteSettingsProvider& provider = ZelGm::RemoteSettings();
  _provider = &provider;
  _providerLife = provider.LifetimeToken();
  TryUpdateValue(false);
  provider.RemoteSettingsReceived.Subscribe(this, &RemoteVariable::TryUpdateValue);
}

ZelRemoteSettingsProvider* RemoteVariable::Provider() const {
  return _providerLife.expired() ? nullptr : _provider;
}

void RemoteVariable::TryUpdateValue(bool /*isSuccess*/) {
  ZelRemoteSettingsProvider* provider = Provider();
  if (provider == nullptr || !provider->IsRemoteSettingsReceived) return;
  if (!provider->HasKey(RemoteKey)) {
    _log.Error("Key: '" + RemoteKey + "' does not exist in VelRemoteSettings.");
    return;
  }
  UpdateValue();
  IsUpdated = true;
  ValueUpdated.Raise();
}

}  // namespace ZelkorGM::RemoteSettings
