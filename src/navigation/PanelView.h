#pragma once
// Base of full-screen panels. A panel completes its opening at once and
// never reports Opened (so its open callback is not called); it reports its
// close through OnClosed, which the panel manager calls after Close.

#include <memory>

#include "navigation/ContentBase.h"
#include "navigation/Models/PanelParams.h"
#include "runtime/ZelLog.h"

namespace ZelkorNavigation {

class PanelView : public ContentBase {
 public:
  using ContentBase::Open;

  /// Stores params, then opens with them.
  void OpenPanel(std::shared_ptr<Models::PanelParams> params);
  /// Initializes the panel with params, activates it and raises Opening.
  virtual void Open(std::shared_ptr<Models::PanelParams> params);
  /// Close, then OnClosed.
  void ClosePanel();

  /// The parameters of the current open (shared with the caller).
  const std::shared_ptr<Models::PanelParams>& Parameters() const { return _panelParams; }
  /// A shallow copy of the parameters of the current open; nullptr before the first open.
  std::shared_ptr<Models::PanelParams> GetParameters() const;

 protected:
  /// "PanelView" at Info.
  ZelkorLog::ZelLog Log{"PanelView", ZelkorLog::DebugLevels::Info};

 private:
  std::shared_ptr<Models::PanelParams> _panelParams;
};

}  // namespace ZelkorNavigation
