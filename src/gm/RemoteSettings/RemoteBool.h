#pragma once

#include <string>

#include "gm/RemoteSettings/RemoteVariable.h"

namespace ZelkorGM::RemoteSettings {

/// A remote boolean: the default until the settings hold its key.
class RemoteBool final : public RemoteVariable {
 public:
  /// A variable for key with the local default; takes the remote value now if it is available.
  RemoteBool(std::string key, bool defaultValue);

  /// The local default.
  bool DefaultValue;
  /// The current value.
  bool Value;

  /// The local default.
  bool Default() const { return DefaultValue; }
  /// The current value.
  operator bool() const { return Value; }  // NOLINT(google-explicit-constructor)

  /// "True" or "False".
  std::string ConvertToString() const override { return Value ? "True" : "False"; }
  /// Value := the provider's GetBool(key, false).
  void UpdateValue() override;
};

}  // namespace ZelkorGM::RemoteSettings
