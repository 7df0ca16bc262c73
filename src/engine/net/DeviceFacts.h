#pragma once
// DeviceFacts: what the app reports about itself and the device it runs on,
// gathered once at construction: platform id, OS description, device model,
// a stable per-device id, the system language's name, and the app's version
// and bundle identifier (from the app's settings, never compiled in).
//
// Device id: the OS's machine id (/etc/machine-id, else
// /var/lib/dbus/machine-id) is never reported or logged as it is. The id is the
// lower-case hex SHA-256 of the app's salt, a NUL byte and the machine id, so it
// is stable on one device, differs between apps and cannot be turned back into
// the machine id. Without a machine id it is derived from random bytes (stable
// for this run only; callers persist the first id they get).
//
// Linux sources: OS from os-release's PRETTY_NAME plus uname; model from the
// DMI product name (or the device-tree model), "PC" when absent or a vendor
// placeholder; language from LC_ALL, LC_MESSAGES or LANG, first one set.

#include <filesystem>
#include <string>
#include <string_view>

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace engine {

/// Platform id reported to services, with the values the game fixes.
enum class DevicePlatform : int { Other = 0, IOS = 1, Android = 2 };

/// Inputs of DeviceFacts; the app's own facts come from its settings.
struct DeviceFactsSettings {
  /// The app's bundle identifier, e.g. "com.example.game".
  std::string bundleIdentifier;
  /// The app's version text, e.g. "1.4".
  std::string appVersion;
  /// The app-specific salt of the device id; empty uses "device-id:" + bundleIdentifier.
  std::string deviceIdSalt;
  /// Locale text to read the language from; empty reads LC_ALL, LC_MESSAGES, LANG.
  std::string locale;
  /// Root of the file system the OS facts are read from ("/"; tests use a fake tree).
  std::filesystem::path rootDirectory = "/";
};

class DeviceFacts {
 public:
  /// Reads every fact once; never fails (missing sources give the documented fallbacks).
  explicit DeviceFacts(DeviceFactsSettings settings);

  /// The platform this build runs on.
  DevicePlatform Platform() const { return CurrentPlatform(); }
  /// The platform as its numeric id (0 other, 1 iOS, 2 Android).
  int PlatformId() const { return static_cast<int>(CurrentPlatform()); }
  /// OS description, e.g. "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64 x86_64".
  const std::string& OperatingSystem() const { return _operatingSystem; }
  /// Device model name, e.g. "ThinkPad X1 Carbon Gen 9", or "PC".
  const std::string& DeviceModel() const { return _deviceModel; }
  /// Stable per-device id: 64 lower-case hex digits (see the top of this header).
  const std::string& DeviceUniqueId() const { return _deviceUniqueId; }
  /// The system language's English name as the engine spells it ("English", "German",
  /// "ChineseSimplified"), or "Unknown".
  const std::string& SystemLanguage() const { return _systemLanguage; }
  /// The app's version text from the settings.
  const std::string& AppVersion() const { return _settings.appVersion; }
  /// The app's bundle identifier from the settings.
  const std::string& BundleIdentifier() const { return _settings.bundleIdentifier; }

  /// The platform chosen at compile time.
  static constexpr DevicePlatform CurrentPlatform();
  /// The language name of a POSIX or BCP 47 locale ("de_DE.UTF-8", "pt-BR"); "Unknown" for
  /// "C", "POSIX", empty or unlisted languages.
  static std::string LanguageNameFromLocale(std::string_view locale);
  /// The device id of machineId under salt: hex SHA-256 of salt, NUL, trimmed machineId.
  static std::string HashDeviceId(std::string_view machineId, std::string_view salt);
  /// PRETTY_NAME of os-release text, unquoted; empty when absent.
  static std::string OsReleasePrettyName(std::string_view osReleaseText);

 private:
  DeviceFactsSettings _settings;
  std::string _operatingSystem;
  std::string _deviceModel;
  std::string _deviceUniqueId;
  std::string _systemLanguage;
};

constexpr DevicePlatform DeviceFacts::CurrentPlatform() {
#if defined(__ANDROID__)
  return DevicePlatform::Android;
#elif defined(TARGET_OS_IOS) && TARGET_OS_IOS
  return DevicePlatform::IOS;
#else
  return DevicePlatform::Other;
#endif
}

}  // namespace engine
