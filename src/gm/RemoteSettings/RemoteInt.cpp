/*
 * Gives an integer setting its typed read, while the base class decides when it runs.
 */
#include "gm/RemoteSettings/RemoteInt.h"

#include <utility>

#include "gm/RemoteSettings/ZelRemoteSettingsProvider.h"

namespace ZelkorGM::RemoteSettings {

RemoteInt::RemoteInt(std::string key, int defaultValue)
    : RemoteVariable(std::move(key)), DefaultValue(defaultValue), Value(defaultValue) {
  // May replace Value at once if settings are already there.
  Attach();
}

void RemoteInt::UpdateValue() {
  if (const ZelRemoteSettingsProvider* provider = Provider()) Value = provider->GetInt(RemoteKey, 0);
}

}  // namespace ZelkorGM::RemoteSettings
