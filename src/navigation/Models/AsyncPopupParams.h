#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "navigation/CommonContentTypes.h"
#include "navigation/Models/PopupParams.h"

namespace ZelkorNavigation::Models {

/// Opening parameters of a popup that prepares its content before it shows itself.
class AsyncPopupParams : public PopupParams {
 public:
  /// A custom opening animation: the view's object and the action to call when done (accepted, not stored).
  using CustomOpeningAnimation = std::function<void(engine::GameObject&, std::function<void()>)>;

  /// A request for contentType; an empty loadingOverlayContentType keeps "LoadingOverlay".
  explicit AsyncPopupParams(std::string_view contentType, int waitTimeInSeconds = -1, bool showLoadingOverlay = true,
                            std::string_view loadingOverlayContentType = {},
                            Models::NavigationType navigationType = Models::NavigationType::Queue,
                            const CustomOpeningAnimation& customOpeningAnimation = {}, bool forceShow = false);
  /// Wraps plain popup parameters: content type, force-show, navigation type, sorting order and both
  /// callbacks are copied, everything else takes its default.
  explicit AsyncPopupParams(const PopupParams& popupParams, int waitTimeInSeconds = -1);

  /// Time limit for preparing the content, in seconds of UTC time; -1 means none.
  int WaitTimeInSeconds = -1;
  /// Show an overlay while the content is prepared.
  bool ShowLoadingOverlay = true;
  /// The overlay shown while the content is prepared.
  std::string LoadingOverlayContentType{CommonContentTypes::LoadingOverlay};
};

}  // namespace ZelkorNavigation::Models
