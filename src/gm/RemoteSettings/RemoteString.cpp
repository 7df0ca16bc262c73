/*
 * Gives a text setting its typed read, while the base class decides when it runs.
 */
#include "gm/RemoteSettings/RemoteString.h"

#include <utility>

#include "gm/RemoteSettings/ZelRemoteSettingsProvider.h"

namespace ZelkorGM::RemoteSettings {

// DefaultValue is declared before Value, so it copies the text before Value moves it away.
RemoteString::RemoteString(std::string key, std::string defaultValue)
    : RemoteVariable(std::move(key)), DefaultValue(defaultValue), Value(std::move(defaultValue)) {
  Attach();
}

void RemoteString::UpdateValue() {
  if (const ZelRemoteSettingsProvider* provider = Provider()) Value = provider->GetString(RemoteKey, "");
}

}  // namespace ZelkorGM::RemoteSettings
