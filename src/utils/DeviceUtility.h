#pragma once
// DeviceUtility: the device facts the GM client and the attribution start-up
// send: the operating-system description, the model name and a stable
// per-device id. The facts are read once, at the first call, from the
// engine's DeviceFacts with the running app's bundle identifier and version.
// Main thread.

#include <optional>
#include <string>

#include "engine/net/DeviceFacts.h"

namespace ZelkorUtils {

class DeviceUtility {
 public:
  /// Static class; not constructible.
  DeviceUtility() = delete;

  /// The operating-system description the engine reports (name, version, kernel).
  static std::string GetDeviceOs();
  /// The device model name the engine reports ("PC" on machines without one).
  static std::string GetDeviceModel();
  /// The stable per-device id (on Android the Android id; elsewhere the engine's hashed machine id).
  static std::string GetDeviceUniqueId();
  /// The system language's name as the engine spells it ("English").
  static std::string GetSystemLanguage();

  /// The facts behind the getters, read on first use.
  static const engine::DeviceFacts& Facts();
  /// Reads the facts again from settings (tests point rootDirectory at a fake tree); nullopt
  /// returns to reading them from the running app at the next call.
  static void UseFacts(std::optional<engine::DeviceFactsSettings> settings);
};

}  // namespace ZelkorUtils
