/*
 * Holds build and version values as compile-time text that needs no instance; even the build
 * number and version code must be parsed before being compared as numbers.
 */
#pragma once
// Build information shown by the debug options.

namespace Game::Scripts::Models {

struct JenkinsBuffer {
  static constexpr const char* ItemName = "QuendraAndroid";
  static constexpr const char* BuildNumber = "79";
  static constexpr const char* BuildParameters =
      "Is Debug Mode: false,Is Log Mode: false,Is Local Mode: false,Is App Bundle: True";
};

struct ProjectSettingsBuffer {
  static constexpr const char* BundleVersion = "1.0";
  static constexpr const char* BundleVersionCode = "1";
};

}  // namespace Game::Scripts::Models
