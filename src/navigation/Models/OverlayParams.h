#pragma once

#include <string_view>

#include "navigation/Models/ContentParams.h"

namespace ZelkorNavigation::Models {

/// Opening parameters of an overlay.
class OverlayParams : public ContentParams {
 public:
  /// Parameters for the overlay registered under contentType.
  explicit OverlayParams(std::string_view contentType, bool ignoreCloseButton = false, bool showBackgroundImage = true,
                         bool animationEnabled = true)
      : ContentParams(contentType),
        IgnoreCloseButton(ignoreCloseButton),
        ShowBackgroundImage(showBackgroundImage),
        AnimationEnabled(animationEnabled) {}

  /// Carried for the game's overlays; the framework does not read it.
  bool IgnoreCloseButton = false;
  /// Carried for the game's overlays; the framework does not read it.
  bool ShowBackgroundImage = true;
  /// Whether the overlay scales in (0.3 s) and out (0.2 s).
  bool AnimationEnabled = true;
};

}  // namespace ZelkorNavigation::Models
