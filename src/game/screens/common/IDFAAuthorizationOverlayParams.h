#pragma once
// Opening parameters of the tracking-authorization overlay: whether the
// request came at start-up and whether it is the first one.

#include <string_view>

#include "navigation/CommonContentTypes.h"
#include "navigation/Models/OverlayParams.h"

namespace Game::ZelkorTemplates::UI::Common::Scripts {

class IDFAAuthorizationOverlayParams : public ZelkorNavigation::Models::OverlayParams {
 public:
  explicit IDFAAuthorizationOverlayParams(
      bool openedAtStart = false, bool isInitial = false,
      std::string_view contentType = ZelkorNavigation::CommonContentTypes::IDFAAuthorizationOverlay,
      bool ignoreCloseButton = false, bool showBackgroundImage = true, bool animationEnabled = true)
      : OverlayParams(contentType, ignoreCloseButton, showBackgroundImage, animationEnabled),
        OpenedAtStart(openedAtStart),
        IsInitial(isInitial) {}

  /// The request came with the start-up attempt.
  bool OpenedAtStart = false;
  /// The request is the first of this installation.
  bool IsInitial = false;
};

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts
