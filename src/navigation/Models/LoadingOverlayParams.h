#pragma once

#include "navigation/CommonContentTypes.h"
#include "navigation/Models/OverlayParams.h"

namespace ZelkorNavigation::Models {

/// Opening parameters of the "LoadingOverlay" overlay.
class LoadingOverlayParams : public OverlayParams {
 public:
  /// Close button not ignored, background shown.
  explicit LoadingOverlayParams(bool animationEnabled = true)
      : OverlayParams(CommonContentTypes::LoadingOverlay, false, true, animationEnabled) {}
};

}  // namespace ZelkorNavigation::Models
