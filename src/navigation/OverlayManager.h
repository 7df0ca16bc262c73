#pragma once
// Shows one overlay at a time above everything else. The string form of
// Open refuses while an overlay is active; the parameter form replaces the
// active overlay without a check (the asynchronous popups rely on that for
// their loading overlay).

#include <memory>
#include <string_view>

#include "navigation/ContentManagerBase.h"
#include "navigation/Models/OverlayParams.h"
#include "navigation/OverlayView.h"
#include "runtime/ZelLog.h"

namespace ZelkorNavigation {

class OverlayManager : public ContentManagerBase {
 public:
  /// Opens contentType (animated, close button not ignored, background shown) unless an overlay is active.
  OverlayView* Open(std::string_view contentType);
  /// Opens the overlay of params without checking for an active one; the view, or nullptr (logged).
  virtual OverlayView* Open(std::shared_ptr<Models::OverlayParams> params);
  /// The overlay view defined for contentType; nullptr (logged) when it is not defined as an overlay.
  OverlayView* GetOverlayView(std::string_view contentType) const;
  /// Forwards to the active overlay's CloseButtonClicked.
  void CloseButtonClicked();
  /// Closes the active overlay.
  void Close() override;

  /// The active view as an overlay view, or nullptr.
  OverlayView* ActiveOverlayView() const { return dynamic_cast<OverlayView*>(ActiveView()); }
  /// The overlay that closed last, or nullptr.
  OverlayView* PreviousOverlayView() const { return _previousOverlayView.GetLive(); }

 protected:
  void ContentClosed(bool isSuccess) override;

  /// "OverlayManager" at Info.
  ZelkorLog::ZelLog Log{"OverlayManager", ZelkorLog::DebugLevels::Info};

 private:
  engine::Weak<OverlayView> _previousOverlayView;
};

}  // namespace ZelkorNavigation
