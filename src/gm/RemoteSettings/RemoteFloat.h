#pragma once

#include <string>

#include "gm/RemoteSettings/RemoteVariable.h"

namespace ZelkorGM::RemoteSettings {

/// A remote float: the default until the settings hold its key.
class RemoteFloat final : public RemoteVariable {
 public:
  /// A variable for key with the local default; takes the remote value now if it is available.
  RemoteFloat(std::string key, float defaultValue);

  /// The local default.
  float DefaultValue;
  /// The current value.
  float Value;

  /// The local default.
  float Default() const { return DefaultValue; }
  /// The current value.
  operator float() const { return Value; }  // NOLINT(google-explicit-constructor)

  /// The shortest invariant text that reads back exactly ("1.5").
  std::string ConvertToString() const override;
  /// Value := the provider's GetFloat(key, 0).
  void UpdateValue() override;
};

}  // namespace ZelkorGM::RemoteSettings
