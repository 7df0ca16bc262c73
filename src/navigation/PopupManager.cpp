/*
 * Moves popup requests from the waiting line into the manager's single active slot. Each look for
 * the next popup begins in StartOpenFromQueue, whether after a register, a restore, a close, a
 * failed opening or the end of a wait on a panel. The routine may end without opening anything,
 * and then relies on one of those events to start it again. Taking a request out of the line and
 * showing it happen together in OpenNextFromLine, while Open goes straight to OpenPopupInternal.
 */
#include "navigation/PopupManager.h"

#include <optional>

#include "engine/ui/Canvas.h"
#include "navigation/IPanelAnimationsHandler.h"
#include "navigation/Nav.h"
#include "navigation/PanelManager.h"
#include "runtime/CoroutineController.h"

namespace ZelkorNavigation {

using ZelkorCoroutine::CoroutineController;

void PopupManager::Start() {
  ContentManagerBase::Start();
  const engine::Canvas* canvas = GetComponent<engine::Canvas>();
  if (canvas == nullptr) canvas = GetGameObject().GetComponentInParent<engine::Canvas>();
  // Read once, so a later change of the canvas order has no effect on CurrentOrder. Without a
  // canvas the order is 0 and popups get 5.
  _parentOrder = canvas != nullptr ? canvas->SortingOrder() : 0;
}

void PopupManager::OnDestroy() {
  // Both waits are ended first, since their events would otherwise still call this manager and
  // start a new look.
  StopWaitingForPanelChange();
  StopWaitingForPanelAnimations();
  // An empty key means that no look has started yet.
  if (!_openFromQueueCoroutine.empty() && CoroutineController::IsCoroutineRunning(_openFromQueueCoroutine)) {
    CoroutineController::StopCoroutine(_openFromQueueCoroutine);
  }
  ContentManagerBase::OnDestroy();
}

// --- The waiting line --------------------------------------------------------

void PopupManager::Register(std::string_view contentType, Models::NavigationType navigationType) {
  Register(std::make_shared<Models::PopupParams>(contentType, navigationType, false));
}

void PopupManager::Register(std::shared_ptr<Models::PopupParams> params) {
  if (params == nullptr) {
    ContentManagerBase::Log.Error("Content Params could NOT be found!");
    return;
  }
  Log.Debug("REGISTER POPUP: " + params->ToString());
  const std::string contentType = params->ContentType;
  // Only types in the no-duplicate list are refused; another type may wait several times, or wait
  // while one of its kind is shown.
  if (_noDuplicateList.Contains(contentType) && (CompareActiveContentType(contentType) || ExistsInQueue(contentType))) {
    Log.Error("Same content with type " + contentType + " exists in queue. Discarding...");
    return;
  }
  IncomingPopupScreen.Raise();
  // ShouldOpen judges the line as it stands, before this request joins it. Say A waits at the
  // front, held by the panel's blacklist, and B is registered as queued: ShouldOpen(false) returns
  // false, B becomes a Stack request and goes ahead of A. If B is not blacklisted it can open,
  // whereas behind A it would have to wait for the hold to end.
  if (IsBlacklisted(params.get()) || !ShouldOpen(false)) params->NavigationType = Models::NavigationType::Stack;
  if (params->NavigationType == Models::NavigationType::Stack) {
    _waitStackQueue.Push(Models::ViewInfo::CreateOpenInfo(params));
  } else {
    _waitStackQueue.Enqueue(Models::ViewInfo::CreateOpenInfo(params));
  }
  StartOpenFromQueue(false);
}

bool PopupManager::Restore(std::string_view contentType, std::any restoreArgs) {
  Models::ViewInfo entry = Models::ViewInfo::CreateRestoreInfo(contentType, std::move(restoreArgs), *this);
  // Null parameters mean that there is no earlier open to repeat.
  if (entry.Params == nullptr) {
    Log.Error("ATTEMPTED TO RESTORE A POPUP NEVER OPENED BEFORE! THIS IS NOT ALLOWED!");
    return false;
  }
  Log.Debug("REGISTER POPUP FOR RESTORE: " + entry.Params->ToString());
  IncomingPopupScreen.Raise();
  // A restore skips Register's duplicate and blacklist tests, but a blacklist can still hold it
  // once it is at the front.
  _waitStackQueue.Push(std::move(entry));
  StartOpenFromQueue(false);
  return true;
}

bool PopupManager::ExistsInQueue(std::string_view contentType) const {
  for (const Models::ViewInfo& entry : _waitStackQueue) {
    if (entry.Params != nullptr && entry.Params->ContentType == contentType) return true;
  }
  return false;
}

// --- Holds -------------------------------------------------------------------

bool PopupManager::IsBlacklisted(const std::string& contentType) const {
  const PanelManager* panels = Nav::Panel();
  const ContentBase* panel = panels != nullptr ? panels->ActiveView() : nullptr;
  // Without an active panel, or with one that has no entry, nothing is held back. The panel is
  // looked up at every call, so the answer changes with it.
  if (panel == nullptr || !_panelBlackListDictionary.ContainsKey(panel->ContentType)) return false;
  return _panelBlackListDictionary.At(panel->ContentType).Contains(contentType);
}

bool PopupManager::IsBlacklisted(const Models::PopupParams* params) const {
  return params != nullptr && IsBlacklisted(params->ContentType);
}

// Does not test whether a popup is already shown; OpenFromQueue does that itself. With
// shouldRegisterForPanelOpen false this is a plain question without side effects, as Register
// needs it.
bool PopupManager::ShouldOpen(bool shouldRegisterForPanelOpen) {
  const Models::ViewInfo* front = _waitStackQueue.PeekStack();
  // A forced front passes both blacklist tests below, but still needs ShouldOpenPopup to be on.
  if (ShouldOpenPopup && front != nullptr && front->Params != nullptr && front->Params->ForceShow) return true;

  // A shown popup that the current panel blacklists holds the whole line, whatever the front is.
  if (const ContentBase* active = ActiveView(); active != nullptr && IsBlacklisted(active->ContentType)) {
    if (!shouldRegisterForPanelOpen) return false;
    WaitForPanelChange();
    return false;
  }
  // An empty line may go ahead too, so that the routine reaches OpenNextFromLine and
  // AllPopupsClosed is raised.
  if (front == nullptr) return ShouldOpenPopup;

  const bool blacklisted = IsBlacklisted(front->Params.get());
  if (!shouldRegisterForPanelOpen || !blacklisted) return ShouldOpenPopup && !blacklisted;
  WaitForPanelChange();
  return false;
}

void PopupManager::WaitForPanelChange() {
  // One subscription however often the hold is met: every register restarts
  // the routine, which meets the same hold again.
  if (PanelManager* panels = Nav::Panel(); panels != nullptr && _heldForPanelChange.Get() != panels) {
    // Ends a wait on a different panel manager first, so that no old subscription is left behind.
    StopWaitingForPanelChange();
    _heldForPanelChange = panels;
    panels->Opening.Subscribe(this, &PopupManager::OnPanelOpeningAfterHold);
  }
  // Ends the frame-by-frame look; the panel's Opening event starts a new one.
  if (!_openFromQueueCoroutine.empty() && CoroutineController::IsCoroutineRunning(_openFromQueueCoroutine)) {
    CoroutineController::StopCoroutine(_openFromQueueCoroutine);
  }
}

void PopupManager::StopWaitingForPanelChange() {
  if (PanelManager* panels = _heldForPanelChange.Get()) {
    panels->Opening.Unsubscribe(this, &PopupManager::OnPanelOpeningAfterHold);
  }
  _heldForPanelChange.Reset();
}

// Works once per hold. If the new panel blacklists the front as well, the new look subscribes
// again.
void PopupManager::OnPanelOpeningAfterHold(const std::string& /*contentType*/) {
  StopWaitingForPanelChange();
  StartOpenFromQueue(false);
}

// Returns true when a wait has begun and the caller must stop. No panel manager, no active panel
// and a panel without the animations interface all give a null handler, and so no wait.
bool PopupManager::WaitForPanelAnimations() {
  PanelManager* panels = Nav::Panel();
  PanelView* panel = panels != nullptr ? panels->ActivePanelView() : nullptr;
  auto* handler = dynamic_cast<IPanelAnimationsHandler*>(panel);
  if (handler == nullptr || handler->IsAnimationsFinished()) return false;
  // Drops an earlier wait, so that one panel at most is subscribed to.
  StopWaitingForPanelAnimations();
  _animationsPanel = panel;
  handler->AllAnimationsFinished.Subscribe(this, &PopupManager::OnPanelAnimationsFinished);
  return true;
}

void PopupManager::StopWaitingForPanelAnimations() {
  if (auto* handler = dynamic_cast<IPanelAnimationsHandler*>(_animationsPanel.Get())) {
    handler->AllAnimationsFinished.Unsubscribe(this, &PopupManager::OnPanelAnimationsFinished);
  }
  _animationsPanel.Reset();
}

void PopupManager::OnPanelAnimationsFinished(bool /*finished*/) {
  StopWaitingForPanelAnimations();
  // Skips the animation test, as the awaited animations have just reported their end.
  StartOpenFromQueue(true);
}

// --- Looking for the next popup ------------------------------------------------

void PopupManager::StartOpenFromQueue(bool skipAnimations) {
  engine::Routine routine = OpenFromQueue(skipAnimations);
  // The key is read before the routine is moved away, and stored before the start so that a hold
  // met by the routine can find and stop it.
  _openFromQueueCoroutine = routine.Identity().GeneratedKey();
  CoroutineController::StartCoroutine(std::move(routine), true);
}

engine::Routine PopupManager::OpenFromQueue(bool skipAnimations) {
  while (true) {
    // The answer is taken before the end of frame and used after it, so even a request that may
    // open at once waits for that point. A blacklist hold stops this routine from inside
    // ShouldOpen; the loop keeps turning while ShouldOpenPopup is off.
    const bool shouldOpen = ShouldOpen(true);
    co_yield engine::WaitForEndOfFrame{};
    if (shouldOpen) break;
  }
  // Nothing is lost by leaving: the request stays in the line, and the shown popup's close starts
  // the next look.
  if (ActiveView() != nullptr) co_return;
  if (!skipAnimations && WaitForPanelAnimations()) co_return;
  OpenNextFromLine();
}

void PopupManager::OpenNextFromLine() {
  // The entry leaves the line before it is tried, so a failed one is not met again.
  std::optional<Models::ViewInfo> entry = _waitStackQueue.Pop();
  if (!entry) {
    AllPopupsClosed.Raise();
    return;
  }
  const bool shown = entry->Restore ? ShowRestore(*entry) : OpenPopupInternal(entry->Params) != nullptr;
  // A request that cannot open is dropped; it must not hold back the ones
  // behind it. A popup that refused to open and is closing counts as shown:
  // its close starts the next look.
  if (!shown && ActiveView() == nullptr) StartOpenFromQueue(false);
}

// An undefined type counts as true here and is left for Initialize to handle.
bool PopupManager::IsPopupDefinition(const std::string& contentType) const {
  const ContentBase* defined = FindDefinition(contentType);
  if (defined != nullptr && dynamic_cast<const PopupView*>(defined) == nullptr) {
    Log.Error("ActivePopupView is NULL!");
    return false;
  }
  return true;
}

PopupView* PopupManager::OpenPopupInternal(const std::shared_ptr<Models::PopupParams>& params) {
  if (params != nullptr && !IsPopupDefinition(params->ContentType)) return nullptr;
  // Null params also get this far; the line below depends on Initialize returning null for them.
  if (Initialize(params) == nullptr) return nullptr;
  // Stamped before OpenPopup, so the view opens with its order already set: a canvas order of 10
  // gives 15.
  params->SortingOrder = CurrentOrder();
  PopupView* view = ActivePopupView();
  if (view == nullptr) return nullptr;
  return view->OpenPopup(params) ? view : nullptr;
}

// Follows the steps of OpenPopupInternal, but gives the view the restore arguments instead of the
// parameters.
bool PopupManager::ShowRestore(const Models::ViewInfo& entry) {
  if (entry.Params == nullptr || !IsPopupDefinition(entry.Params->ContentType)) return false;
  if (Initialize(entry.Params) == nullptr) return false;
  entry.Params->SortingOrder = CurrentOrder();
  PopupView* view = ActivePopupView();
  return view != nullptr && view->RestorePopup(entry.RestoreArgs);
}

PopupView* PopupManager::Open(std::string_view contentType, Models::NavigationType navigationType) {
  return OpenPopupInternal(std::make_shared<Models::PopupParams>(contentType, navigationType, false));
}

// --- Closing -------------------------------------------------------------------

void PopupManager::Close(std::string_view contentType) {
  // With nothing active the given type does not matter, and the base Close still runs.
  if (ActiveView() == nullptr || CompareActiveContentType(contentType)) {
    Close();
    return;
  }
  Log.Warning("Popup is NOT active: " + std::string(contentType));
}

void PopupManager::Close() {
  Log.Debug("Closing...");
  ContentManagerBase::Close();
  if (PopupView* view = ActivePopupView()) {
    Log.Warning("Closing active view...", "Close");
    view->ClosePopup();
  }
}

void PopupManager::CloseNow(std::string_view contentType) {
  if (ActiveView() == nullptr || CompareActiveContentType(contentType)) {
    CloseNow();
    return;
  }
  Log.Warning("Popup is NOT active: " + std::string(contentType));
}

void PopupManager::CloseNow() {
  Log.Debug("Closing Now!");
  ContentManagerBase::Close();
  if (PopupView* view = ActivePopupView()) {
    Log.Warning("Closing active view Now!", "Close");
    view->ClosePopupNow();
  }
}

void PopupManager::ContentClosed(bool isSuccess) {
  // Makes the manager idle first; with a view still active, the later look would end without
  // opening anything.
  ContentManagerBase::ContentClosed(isSuccess);
  // The manager may be destroyed before the step has passed, so the action holds it weakly. A
  // popup opened directly in the meantime is left alone, because the look ends when it finds an
  // active view.
  engine::Weak<PopupManager> self(this);
  CoroutineController::DoAfterFixedUpdate(
      [self] {
        if (PopupManager* manager = self.GetLive()) manager->StartOpenFromQueue(false);
      },
      std::nullopt, true);
}

void PopupManager::CloseButtonClicked() {
  PopupView* view = ActivePopupView();
  if (view == nullptr) {
    Log.Error("ActivePopupView is NULL!");
    return;
  }
  view->CloseButtonClicked();
}

PopupView* PopupManager::GetPopupView(std::string_view contentType) const {
  PopupView* view = FindPopupView(contentType);
  if (view == nullptr) Log.Error("Content type " + std::string(contentType) + " is not defined as a popup!");
  return view;
}

// The cast gives nullptr both for an undefined type and for a view of another kind.
PopupView* PopupManager::FindPopupView(std::string_view contentType) const {
  return dynamic_cast<PopupView*>(FindDefinition(contentType));
}

}  // namespace ZelkorNavigation
