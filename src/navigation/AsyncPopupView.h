#pragma once
// A popup that prepares its content before it shows itself.
//
// Opening, in order: the popup is initialized but stays inactive (the popup
// manager already counts it as its active popup); a loading overlay opens;
// two keyed routines start, a wait timer (checked every 0.1 s of real time
// against the UTC time limit) and the content routine (InitializeContent).
// When the content is ready, the loading overlay closes and the popup shows
// itself with its opening animation. When the time limit passes first, the
// popup closes itself: the content routine stops and the overlay closes.
//
// Derived popups override CheckRequiredConditions and InitializeContent. The
// routines are keyed by their generated keys (class and routine name), so
// one asynchronous popup of a class prepares at a time. Main thread only.

#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "navigation/Models/AsyncPopupParams.h"
#include "navigation/NavigationClock.h"
#include "navigation/PopupView.h"
#include "runtime/ZelLog.h"

namespace ZelkorNavigation {

class OverlayManager;

class AsyncPopupView : public PopupView {
 public:
  /// Starts preparing (see the header comment); false, after starting the close, when the conditions fail.
  bool OpenPopup(std::shared_ptr<Models::PopupParams> params) override;
  /// Stops the preparation if it still runs, then closes with the closing animation.
  void ClosePopup() override;
  /// Stops the preparation if it still runs, then closes at once.
  void ClosePopupNow() override;
  /// Reports the opening, after which the close button works.
  void OnOpened() override;
  /// Acts only once the popup has opened.
  void CloseButtonClicked() override;

 protected:
  /// Whether the popup may open; params are the caller's when they were asynchronous, else nullptr.
  virtual bool CheckRequiredConditions(const std::shared_ptr<Models::AsyncPopupParams>& params);
  /// Prepares the content; by default waits one frame.
  virtual engine::Routine InitializeContent();

  void OnDestroy() override;

  /// The parameters of the current open.
  std::shared_ptr<Models::AsyncPopupParams> PopupParams;

 private:
  engine::Routine WaitTimer();
  void OnContentInitialized(bool isStopped);
  void OnOverlayClosed(const std::string& contentType);
  void Show();
  void StopPreparation();
  void StopWaitingForOverlay();
  void CloseLoadingOverlay();

  bool _contentInitialized = false;
  bool _popupOpened = false;
  NavigationClock::TimePoint _toBeClosedAt = NavigationClock::MaxValue;
  // Keys of the content routine and of the wait timer while they run (empty when not started).
  std::string _contentInitializationCoroutine;
  std::string _waitTimerCoroutine;
  // The overlay manager whose Closed is awaited before the popup shows itself.
  engine::Weak<OverlayManager> _overlayWaitedOn;
  ZelkorLog::ZelLog _log{"AsyncPopupView", ZelkorLog::DebugLevels::Info};
};

}  // namespace ZelkorNavigation
