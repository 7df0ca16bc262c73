#include "navigation/Models/AsyncPopupParams.h"

namespace ZelkorNavigation::Models {

AsyncPopupParams::AsyncPopupParams(std::string_view contentType, int waitTimeInSeconds, bool showLoadingOverlay,
                                   std::string_view loadingOverlayContentType, Models::NavigationType navigationType,
                                   const CustomOpeningAnimation& /*customOpeningAnimation*/, bool forceShow)
    : PopupParams(contentType, navigationType, forceShow),
      WaitTimeInSeconds(waitTimeInSeconds),
      ShowLoadingOverlay(showLoadingOverlay) {
  if (!loadingOverlayContentType.empty()) LoadingOverlayContentType = std::string(loadingOverlayContentType);
}

AsyncPopupParams::AsyncPopupParams(const PopupParams& popupParams, int waitTimeInSeconds)
    : PopupParams(popupParams.ContentType, popupParams.NavigationType, popupParams.ForceShow),
      WaitTimeInSeconds(waitTimeInSeconds) {
  // The callbacks travel with the wrapper: the view reports its open and close
  // through the parameters it was initialized with, and the caller's
  // callbacks must not be lost on the way.
  OpenCallback = popupParams.OpenCallback;
  CloseCallback = popupParams.CloseCallback;
  SortingOrder = popupParams.SortingOrder;
}

}  // namespace ZelkorNavigation::Models
