/*
 * Builds the waiting line's entries and compares them; a restore takes its parameters from the
 * view itself.
 */
#include "navigation/Models/ViewInfo.h"

#include "navigation/PopupManager.h"
#include "navigation/PopupView.h"

namespace ZelkorNavigation::Models {

ViewInfo ViewInfo::CreateOpenInfo(std::shared_ptr<PopupParams> params) {
  ViewInfo info;
  info.Params = std::move(params);
  return info;
}

ViewInfo ViewInfo::CreateRestoreInfo(std::string_view contentType, std::any restoreArgs, const PopupManager& manager) {
  ViewInfo info;
  info.Restore = true;
  info.RestoreArgs = std::move(restoreArgs);
  if (const PopupView* view = manager.FindPopupView(contentType)) {
    // Stays null when the view holds no parameters or ones that are not PopupParams.
    info.Params = std::dynamic_pointer_cast<PopupParams>(view->Params());
  }
  return info;
}

bool operator==(const ViewInfo& a, const ViewInfo& b) {
  if (a.Restore != b.Restore) return false;
  // Guards the dereference below: two null Params match, one null does not.
  if (a.Params == nullptr || b.Params == nullptr) return a.Params == b.Params;
  return a.Params->Equals(*b.Params);
}

}  // namespace ZelkorNavigation::Models
