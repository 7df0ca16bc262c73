#pragma once

#include <string>

#include "gm/RemoteSettings/RemoteVariable.h"

namespace ZelkorGM::RemoteSettings {

/// A remote 32-bit integer: the default until the settings hold its key.
class RemoteInt final : public RemoteVariable {
 public:
  /// A variable for key with the local default; takes the remote value now if it is available.
  RemoteInt(std::string key, int defaultValue);

  /// The local default.
  int DefaultValue;
  /// The current value.
  int Value;

  /// The local default.
  int Default() const { return DefaultValue; }
  /// The current value.
  operator int() const { return Value; }  // NOLINT(google-explicit-constructor)

  /// The decimal text.
  std::string ConvertToString() const override { return std::to_string(Value); }
  /// Value := the provider's GetInt(key, 0).
  void UpdateValue() override;
};

}  // namespace ZelkorGM::RemoteSettings
