#pragma once

#include <any>
#include <memory>
#include <string_view>

#include "navigation/Models/PopupParams.h"

namespace ZelkorNavigation {
class PopupManager;
}

namespace ZelkorNavigation::Models {

/// One entry of the popup manager's waiting line: a request to open, or to restore, a popup.
class ViewInfo {
 public:
  /// The request's parameters; for a restore, those of the popup's last open (none if it never opened).
  std::shared_ptr<PopupParams> Params;
  /// True for a restore request.
  bool Restore = false;
  /// What the restored popup is handed (empty for an open request).
  std::any RestoreArgs;

  /// An open request.
  static ViewInfo CreateOpenInfo(std::shared_ptr<PopupParams> params);
  /// A restore request for the popup of contentType in manager, with the parameters of its last open.
  static ViewInfo CreateRestoreInfo(std::string_view contentType, std::any restoreArgs, const PopupManager& manager);

  /// Entries are equal when both are restores or both opens, of equal parameters.
  friend bool operator==(const ViewInfo& a, const ViewInfo& b);
};

}  // namespace ZelkorNavigation::Models
