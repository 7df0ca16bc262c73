#pragma once

#include <string>

namespace ZelkorNavigation {

/// The content types of the popup and the overlay that are opening (each possibly empty).
struct ViewState {
  /// The opening popup's content type.
  std::string Popup;
  /// The opening overlay's content type.
  std::string Overlay;
};

}  // namespace ZelkorNavigation
