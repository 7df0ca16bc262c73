#pragma once
// Base of overlays: views shown above panels and popups. An overlay scales
// in from 0.3 to 1 (0.3 s, out-back) and reports Opened when the tween ends;
// it scales out to 0.3 (0.2 s, in-back), then deactivates and reports
// Closed. With animation off both happen at once. The close button is shown
// only between the end of the opening and the start of the closing.

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "navigation/ContentBase.h"
#include "navigation/Models/OverlayParams.h"

namespace ZelkorNavigation {

class OverlayView : public ContentBase {
 public:
  using ContentBase::Open;

  /// The overlay's close button; optional (without one, nothing is shown or hidden).
  engine::Weak<engine::Button> CloseButton;
  /// Objects shown and hidden together with the close button.
  void SetCloseButtonElements(const std::vector<engine::GameObject*>& elements);

  /// Stores params, opens, and plays the opening (animated unless params turn it off).
  void OpenOverlay(std::shared_ptr<Models::OverlayParams> params);
  /// Close.
  void CloseOverlay() { Close(); }

  /// Initializes the overlay with params, activates it and raises Opening.
  virtual void Open(std::shared_ptr<Models::OverlayParams> params);
  /// Asks the overlay manager to close when the close button is shown.
  virtual void CloseButtonClicked();
  /// Shows or hides the close button and its elements.
  virtual void SetCloseButtonVisibility(bool willBeOpened);
  /// Hides the close button, then scales out (or, without animation, closes at once).
  void Close() override;

 protected:
  void OnDestroy() override;

  /// The parameters of the current open.
  std::shared_ptr<Models::OverlayParams> OverlayParams;

 private:
  void FinishOpening();
  void FinishClosing();

  std::vector<engine::Weak<engine::GameObject>> _closeButtonElements;
};

}  // namespace ZelkorNavigation
