#pragma once
// Base of popups (dialogs). A popup opens by scaling from its current scale
// to 1 (0.3 s, out-back) and reports Opened when the tween ends; it closes
// by scaling to 0.3 (0.2 s, in-back), then deactivates and reports Closed.
// After an animated close the next opening therefore starts from 0.3. The
// close button is shown only between the end of the opening and the start
// of the closing; pressing it asks the popup manager to close.

#include <any>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "navigation/ContentBase.h"
#include "navigation/Models/PopupParams.h"

namespace ZelkorNavigation {

class PopupView : public ContentBase {
 public:
  using ContentBase::Open;

  /// The popup's close button; optional.
  engine::Weak<engine::Button> CloseButton;
  /// Objects shown and hidden together with the close button.
  void SetCloseButtonElements(const std::vector<engine::GameObject*>& elements);

  /// Opens with params, hides the close button and plays the opening; true when the popup is opening.
  virtual bool OpenPopup(std::shared_ptr<Models::PopupParams> params);
  /// Shows the popup again with its earlier parameters and callbacks; true when it is opening.
  virtual bool RestorePopup(std::any info);
  /// Activates the popup and raises Opening, keeping the earlier parameters and callbacks.
  virtual void Restore(std::any info);
  /// Initializes the popup with params, activates it and raises Opening.
  virtual void Open(std::shared_ptr<Models::PopupParams> params);
  /// Close with the closing animation.
  virtual void ClosePopup();
  /// Hides the close button, deactivates and reports Closed at once.
  virtual void ClosePopupNow();
  /// Asks the popup manager to close when the close button is shown.
  virtual void CloseButtonClicked();
  /// Scales to 1, then OnOpened and shows the close button.
  virtual void OpeningAnimation();
  /// Scales to 0.3, then deactivates and OnClosed.
  virtual void ClosingAnimation();
  /// Hides the close button, then ClosingAnimation.
  void Close() override;

  /// Shows or hides the close button and its elements.
  void SetCloseButtonVisibility(bool willBeOpened);
  /// Drops the close callback of the current open.
  void CleanCloseCallback() { CloseCallback = nullptr; }

 protected:
  void OnDestroy() override;

 private:
  std::vector<engine::Weak<engine::GameObject>> _closeButtonElements;
};

}  // namespace ZelkorNavigation
