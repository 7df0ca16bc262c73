#pragma once
// Views for the navigation tests, built in code.

#include <functional>
#include <memory>

#include "engine/core/Routine.h"
#include "navigation/AsyncPopupView.h"
#include "navigation/IPanelAnimationsHandler.h"
#include "navigation/OverlayView.h"
#include "navigation/PanelView.h"
#include "navigation/PopupView.h"

namespace quendra::test {

class TestPanel : public ZelkorNavigation::PanelView {};

class OtherTestPanel : public ZelkorNavigation::PanelView {};

/// A panel with its own entrance animation, finished by the test.
class AnimatedPanel : public ZelkorNavigation::PanelView, public ZelkorNavigation::IPanelAnimationsHandler {
 public:
  bool IsAnimationsFinished() const override { return finished; }
  void Finish() {
    finished = true;
    AllAnimationsFinished.Raise(true);
  }
  bool finished = false;
};

class TestOverlay : public ZelkorNavigation::OverlayView {};

class OtherTestOverlay : public ZelkorNavigation::OverlayView {};

class TestPopup : public ZelkorNavigation::PopupView {
 public:
  /// Lets a test report a result at close.
  void SetSuccess(bool success) { IsSuccess = success; }
};

/// Popups of distinct classes (each view class serves one content type).
template <int Id>
class NumberedPopup : public TestPopup {};

class OtherTestPopup : public ZelkorNavigation::PopupView {};

class ThirdTestPanel : public ZelkorNavigation::PanelView {};

/// An asynchronous popup whose content takes contentSeconds of real time.
class SlowAsyncPopup : public ZelkorNavigation::AsyncPopupView {
 public:
  explicit SlowAsyncPopup(float seconds = 1.0F) : contentSeconds(seconds) {}

  float contentSeconds;
  bool conditionsHold = true;
  int contentStarted = 0;
  int contentFinished = 0;
  bool conditionsSawAsyncParams = false;

 protected:
  bool CheckRequiredConditions(const std::shared_ptr<ZelkorNavigation::Models::AsyncPopupParams>& params) override {
    conditionsSawAsyncParams = params != nullptr;
    return conditionsHold;
  }
  engine::Routine InitializeContent() override {
    ++contentStarted;
    co_yield engine::WaitForSecondsRealtime{contentSeconds};
    ++contentFinished;
  }
};

}  // namespace quendra::test
