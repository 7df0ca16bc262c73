/*
 * Gives a float setting its typed read and its text form, while the base class decides when to
 * read.
 */
#include "gm/RemoteSettings/RemoteFloat.h"

#include <utility>

#include "gm/RemoteSettings/ZelRemoteSettingsProvider.h"
#include "gm/detail/GmConvert.h"

namespace ZelkorGM::RemoteSettings {

RemoteFloat::RemoteFloat(std::string key, float defaultValue)
    : RemoteVariable(std::move(key)), DefaultValue(defaultValue), Value(defaultValue) {
  // Called here and not in the base, because it may call UpdateValue, which needs Value.
  Attach();
}

std::string RemoteFloat::ConvertToString() const { return detail::GmConvert::FormatFloat(Value); }

void RemoteFloat::UpdateValue() {
  if (const ZelRemoteSettingsProvider* provider = Provider()) Value = provider->GetFloat(RemoteKey, 0.0F);
}

}  // namespace ZelkorGM::RemoteSettings
