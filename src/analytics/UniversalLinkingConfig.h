#pragma once

#include <string>

namespace ZelkorGMAppsFlyer {

/// The attribution service's link set-up of this game, kept with the attribution controller.
struct UniversalLinkingConfig {
  /// The game's sub-domain at the attribution service's link domain.
  std::string SubDomain;
  /// Whether the links open the Android build.
  bool isTargetingAndroid = true;
  /// Path prefix of the game's links.
  std::string PathPrefix;

  /// The sub-domain followed by linkDomain (the attribution service's link domain setting).
  std::string Domain(const std::string& linkDomain) const { return SubDomain + linkDomain; }
};

}  // namespace ZelkorGMAppsFlyer
