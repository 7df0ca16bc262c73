#pragma once
// Shows the full-screen panels, one at a time. ChangePanel closes the active
// panel and opens the next one a fixed physics step (real time) after the
// old one has closed; Open refuses while a panel is active.

#include <memory>
#include <string_view>

#include "navigation/ContentManagerBase.h"
#include "navigation/Models/PanelParams.h"
#include "navigation/PanelView.h"
#include "runtime/ZelLog.h"

namespace ZelkorNavigation {

class PanelManager : public ContentManagerBase {
 public:
  /// Opens the panel of contentType with fresh parameters.
  PanelView* Open(std::string_view contentType);
  /// Opens a panel when none is active; the panel view, or nullptr (logged).
  virtual PanelView* Open(std::shared_ptr<Models::PanelParams> params);
  /// ChangePanel with fresh parameters.
  void ChangePanel(std::string_view contentType);
  /// Closes the active panel, then opens params; nothing when that panel is already active.
  void ChangePanel(std::shared_ptr<Models::PanelParams> params);
  /// The panel view defined for contentType; nullptr when it is not a panel view, or (logged) not defined.
  PanelView* GetPanelView(std::string_view contentType) const;
  /// Closes the active panel.
  void Close() override;

  /// The active view as a panel view, or nullptr.
  PanelView* ActivePanelView() const { return dynamic_cast<PanelView*>(ActiveView()); }
  /// The panel that closed last, or nullptr.
  PanelView* PreviousPanelView() const { return _previousPanelView.GetLive(); }

 protected:
  void ContentClosed(bool isSuccess) override;

  /// "PanelManager" at Info.
  ZelkorLog::ZelLog Log{"PanelManager", ZelkorLog::DebugLevels::Info};

 private:
  engine::Weak<PanelView> _previousPanelView;
};

}  // namespace ZelkorNavigation
