#pragma once

#include <string_view>

namespace ZelkorNavigation {

/// Content types of the advertising notices.
struct AdContentTypes {
  /// The notice shown when no advertisement is ready.
  static constexpr std::string_view AdsNotReadyOverlay = "AdsNotReadyOverlay";
};

}  // namespace ZelkorNavigation
