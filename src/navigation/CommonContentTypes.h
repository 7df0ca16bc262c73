#pragma once

#include <string_view>

namespace ZelkorNavigation {

/// Content types that the framework and every game share.
struct CommonContentTypes {
  /// The back key's home panel.
  static constexpr std::string_view MainMenuPanel = "MainMenuPanel";
  /// The popup asking for an update.
  static constexpr std::string_view UpdateRequiredPopup = "UpdateRequiredPopup";
  /// The overlay shown while an asynchronous popup prepares its content.
  static constexpr std::string_view LoadingOverlay = "LoadingOverlay";
  /// The no-connection notice.
  static constexpr std::string_view NoInternetOverlay = "NoInternetOverlay";
  /// The tracking-authorization explanation.
  static constexpr std::string_view IDFAAuthorizationOverlay = "IDFAAuthorizationOverlay";
};

}  // namespace ZelkorNavigation
