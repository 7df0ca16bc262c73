#pragma once
// Shows popups one at a time from a waiting line.
//
// Callers register requests; a request waits in the line until the manager
// may show it. Queued requests go to the back, stacked ones to the front, a
// restore (a popup shown again with its earlier parameters) to the very
// front. After every register or restore, and one fixed physics step after
// every close, the look-for-next routine runs: it waits for an end of frame
// at which the front may open (ShouldOpen), does nothing while a popup is
// shown, waits for the active panel's own animations, then opens the front
// request, or raises AllPopupsClosed when the line is empty.
//
// Per-panel blacklists hold requests back while a panel is shown: a held
// front waits, without polling, for the next panel to start opening. A
// ForceShow request at the front skips every hold.
//
// One look-for-next routine exists at a time: every start replaces the
// previous one, since all share the routine's generated key. Main thread only.

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "navigation/ContentManagerBase.h"
#include "navigation/ListContainer.h"
#include "navigation/Models/PopupParams.h"
#include "navigation/Models/ViewInfo.h"
#include "navigation/PanelBlackListDictionary.h"
#include "navigation/PopupView.h"
#include "navigation/StackQueue.h"
#include "runtime/ZelLog.h"

namespace ZelkorNavigation {

class PanelManager;
class PanelView;

class PopupManager : public ContentManagerBase {
 public:
  /// Raised whenever a request is accepted into the line (register or restore).
  engine::Event<> IncomingPopupScreen;
  /// Raised when the manager looks for the next popup and the line is empty.
  engine::Event<> AllPopupsClosed;
  /// Master switch for opening from the line (default on).
  bool ShouldOpenPopup = true;

  /// Registers a request for contentType (not force-shown).
  void Register(std::string_view contentType, Models::NavigationType navigationType = Models::NavigationType::Stack);
  /// Puts params into the line and starts looking for the next popup; a request for a no-duplicate type
  /// that is shown or waiting is dropped (logged). params may be turned into a Stack request.
  void Register(std::shared_ptr<Models::PopupParams> params);
  /// Puts a restore of contentType's last open at the front; false (logged) when it never opened.
  bool Restore(std::string_view contentType, std::any restoreArgs = {});
  /// Opens contentType at once, bypassing the line and every check; the view, or nullptr.
  PopupView* Open(std::string_view contentType, Models::NavigationType navigationType = Models::NavigationType::Stack);
  /// Closes when nothing is active or contentType is active; otherwise a Warning.
  void Close(std::string_view contentType);
  /// Closes the active popup with its animation.
  void Close() override;
  /// CloseNow when nothing is active or contentType is active; otherwise a Warning.
  void CloseNow(std::string_view contentType);
  /// Closes the active popup without animation.
  void CloseNow();
  /// Forwards to the active popup's CloseButtonClicked.
  void CloseButtonClicked();
  /// The popup view defined for contentType; nullptr (logged) when it is not defined as a popup.
  PopupView* GetPopupView(std::string_view contentType) const;
  /// The popup view defined for contentType, or nullptr; logs nothing.
  PopupView* FindPopupView(std::string_view contentType) const;
  /// Whether the front request may open now; with shouldRegisterForPanelOpen a held front waits for the
  /// next panel change (and the look-for-next routine stops).
  bool ShouldOpen(bool shouldRegisterForPanelOpen = false);
  /// Drops every waiting request.
  void EmptyQueue() { _waitStackQueue.Clear(); }
  /// True when a waiting request has contentType.
  bool ExistsInQueue(std::string_view contentType) const;

  /// Popups shown without darkening behind them.
  const std::vector<std::string>& PopupsWithTransparentBackground() const { return _popupsWithTransparentBackground; }
  /// The active view if it is a popup view, else nullptr.
  PopupView* ActivePopupView() const { return dynamic_cast<PopupView*>(ActiveView()); }
  /// The drawing order stamped on opened popups: the manager's canvas order plus 5.
  int CurrentOrder() const { return _parentOrder + 5; }
  /// True when no request waits.
  bool IsQueueStackEmpty() const { return _waitStackQueue.Count() == 0; }
  /// The waiting line, front first (for inspection).
  const StackQueue<Models::ViewInfo>& WaitingLine() const { return _waitStackQueue; }

  /// Sets the popups shown without darkening.
  void SetPopupsWithTransparentBackground(std::vector<std::string> contentTypes) {
    _popupsWithTransparentBackground = std::move(contentTypes);
  }
  /// Sets the popups held back per panel content type.
  void SetPanelBlackListDictionary(PanelBlackListDictionary blackList) {
    _panelBlackListDictionary = std::move(blackList);
  }
  /// Sets the popup types that may not be registered while one of the type is shown or waiting.
  void SetNoDuplicateList(ListContainer noDuplicates) { _noDuplicateList = std::move(noDuplicates); }

 protected:
  /// Builds the type index and reads the drawing order of the manager's canvas.
  void Start() override;
  /// Stops the look-for-next routine and every wait.
  void OnDestroy() override;
  /// Makes the manager idle, then looks for the next popup one fixed step (real time) later.
  void ContentClosed(bool isSuccess) override;

  /// "PopupManager" at Info.
  ZelkorLog::ZelLog Log{"PopupManager", ZelkorLog::DebugLevels::Info};

 private:
  engine::Routine OpenFromQueue(bool skipAnimations);
  void StartOpenFromQueue(bool skipAnimations);
  void OpenNextFromLine();
  PopupView* OpenPopupInternal(const std::shared_ptr<Models::PopupParams>& params);
  bool ShowRestore(const Models::ViewInfo& entry);
  bool IsPopupDefinition(const std::string& contentType) const;
  bool IsBlacklisted(const std::string& contentType) const;
  bool IsBlacklisted(const Models::PopupParams* params) const;
  void WaitForPanelChange();
  void StopWaitingForPanelChange();
  void OnPanelOpeningAfterHold(const std::string& contentType);
  bool WaitForPanelAnimations();
  void StopWaitingForPanelAnimations();
  void OnPanelAnimationsFinished(bool finished);

  std::vector<std::string> _popupsWithTransparentBackground;
  PanelBlackListDictionary _panelBlackListDictionary;
  ListContainer _noDuplicateList;
  StackQueue<Models::ViewInfo> _waitStackQueue;
  // The generated key of the look-for-next routine (empty until it first starts).
  std::string _openFromQueueCoroutine;
  int _parentOrder = 0;
  // The panel manager whose next Opening ends a blacklist hold.
  engine::Weak<PanelManager> _heldForPanelChange;
  // The panel whose AllAnimationsFinished is awaited.
  engine::Weak<PanelView> _animationsPanel;
};

}  // namespace ZelkorNavigation
