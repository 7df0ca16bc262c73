/*
 * Gives a boolean setting its typed read, while the base class decides when it runs.
 */
#include "gm/RemoteSettings/RemoteBool.h"

#include <utility>

#include "gm/RemoteSettings/ZelRemoteSettingsProvider.h"

namespace ZelkorGM::RemoteSettings {

RemoteBool::RemoteBool(std::string key, bool defaultValue)
    : RemoteVariable(std::move(key)), DefaultValue(defaultValue), Value(defaultValue) {
  Attach();
}

void RemoteBool::UpdateValue() {
  // TryUpdateValue has checked the key by now, so false does not stand in for DefaultValue.
  if (const ZelRemoteSettingsProvider* provider = Provider()) Value = provider->GetBool(RemoteKey, false);
}

}  // namespace ZelkorGM::RemoteSettings
