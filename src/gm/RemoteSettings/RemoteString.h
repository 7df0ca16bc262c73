#pragma once

#include <string>

#include "gm/RemoteSettings/RemoteVariable.h"

namespace ZelkorGM::RemoteSettings {

/// A remote text: the default until the settings hold its key.
class RemoteString final : public RemoteVariable {
 public:
  /// A variable for key with the local default; takes the remote value now if it is available.
  RemoteString(std::string key, std::string defaultValue);

  /// The local default.
  std::string DefaultValue;
  /// The current value.
  std::string Value;

  /// The local default.
  const std::string& Default() const { return DefaultValue; }

  /// The text itself.
  std::string ConvertToString() const override { return Value; }
  /// Value := the provider's GetString(key, "").
  void UpdateValue() override;
};

}  // namespace ZelkorGM::RemoteSettings
