/*
 * Drives the backdrop and the lifted elements from the events of the overlay and popup managers.
 * The handlers place, show or hide the backdrop, where an active overlay wins over a popup, and
 * call Elevate, which works out afresh which element belongs above the darkening. A lifted element
 * becomes a child of the backdrop and so moves along with it. Managers and scene objects are held
 * weakly, and a missing one makes its step do nothing.
 */
#include "navigation/BlackenManager.h"

#include <algorithm>
#include <cctype>

#include "navigation/Nav.h"
#include "navigation/OverlayManager.h"
#include "navigation/PopupManager.h"

namespace ZelkorNavigation {
namespace {

// True for an empty text too. The unsigned char parameter matters, because isspace is undefined
// for a negative char.
bool IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

bool Lists(const std::vector<std::string>& contentTypes, const std::string& contentType) {
  return std::find(contentTypes.begin(), contentTypes.end(), contentType) != contentTypes.end();
}

}  // namespace

BlackenManager::BlackenManager(References references)
    : _popupRoot(references.popupRoot),
      _overlayRoot(references.overlayRoot),
      _backgroundObject(references.backgroundObject),
      _backgroundObjectImage(references.backgroundObjectImage),
      _nonBlockedObjects(std::move(references.nonBlockedObjects)) {}

void BlackenManager::Awake() {
  for (NonBlockedObjectInfo& info : _nonBlockedObjects) {
    const engine::GameObject* element = info.Object.Get();
    const engine::Transform* parent = element != nullptr ? element->GetTransform().Parent() : nullptr;
    // Recorded before anything is lifted, since afterwards the parent would be the backdrop. An
    // element without a parent gets nullptr.
    info.OriginalParent = parent != nullptr ? &parent->GetGameObject() : nullptr;
  }
  if (const engine::Image* image = _backgroundObjectImage.Get()) _initialAlphaValue = image->Color().a;
  Subscribe();
}

void BlackenManager::Start() { Subscribe(); }

// Called from both Awake and Start: a set manager pointer means that its handlers are already
// attached, so the second call only adds a manager that was not there at the first.
void BlackenManager::Subscribe() {
  if (_overlayManager.Get() == nullptr) {
    if (OverlayManager* overlays = Nav::Overlay()) {
      _overlayManager = overlays;
      overlays->Opening.Subscribe(this, &BlackenManager::OnOverlayOpening);
      overlays->Closed.Subscribe(this, &BlackenManager::OnOverlayClosed);
    }
  }
  if (_popupManager.Get() == nullptr) {
    if (PopupManager* popups = Nav::Popup()) {
      _popupManager = popups;
      popups->Opening.Subscribe(this, &BlackenManager::OnPopupOpening);
      popups->Closed.Subscribe(this, &BlackenManager::OnPopupClosed);
      popups->AllPopupsClosed.Subscribe(this, &BlackenManager::OnAllPopupsClosed);
    }
  }
}

void BlackenManager::OnDestroy() {
  if (OverlayManager* overlays = _overlayManager.Get()) {
    overlays->Opening.Unsubscribe(this, &BlackenManager::OnOverlayOpening);
    overlays->Closed.Unsubscribe(this, &BlackenManager::OnOverlayClosed);
  }
  if (PopupManager* popups = _popupManager.Get()) {
    popups->Opening.Unsubscribe(this, &BlackenManager::OnPopupOpening);
    popups->Closed.Unsubscribe(this, &BlackenManager::OnPopupClosed);
    popups->AllPopupsClosed.Unsubscribe(this, &BlackenManager::OnAllPopupsClosed);
  }
  _overlayManager.Reset();
  _popupManager.Reset();
}

bool BlackenManager::IsOverlayActive() const {
  const OverlayManager* overlays = _overlayManager.Get();
  return overlays != nullptr && overlays->ActiveView() != nullptr;
}

bool BlackenManager::IsPopupActive() const {
  const PopupManager* popups = _popupManager.Get();
  return popups != nullptr && popups->ActiveView() != nullptr;
}

void BlackenManager::OnOverlayOpening(const std::string& contentType) {
  ActivateBackground();
  // Passing the content type makes Elevate use the opening overlay instead of whatever the manager
  // reports as active at this moment.
  Elevate(ViewState{{}, contentType});
  MoveBackgroundUnder(_overlayRoot.Get());
}

void BlackenManager::OnPopupOpening(const std::string& contentType) {
  if (const PopupManager* popups = _popupManager.Get();
      popups != nullptr && Lists(popups->PopupsWithTransparentBackground(), contentType)) {
    // Opening an ordinary popup or overlay does not raise the alpha again; a popup close does. An
    // initial 0.6 becomes 0 here and 0.6 again in OnPopupClosed.
    SetBackgroundAlpha(0.0F);
  }
  Elevate(ViewState{contentType, {}});
  // With an overlay up, the backdrop stays under the overlay root; moving it to the popup root
  // would take the darkening away from behind the overlay.
  if (IsOverlayActive()) return;
  ActivateBackground();
  MoveBackgroundUnder(_popupRoot.Get());
}

void BlackenManager::OnOverlayClosed(const std::string& /*contentType*/) {
  // Elements are sent home or reassigned before the backdrop can go down, because one still lifted
  // would be hidden with it.
  Elevate(ViewState{});
  if (!IsPopupActive()) {
    DeactivateBackground();
  } else {
    MoveBackgroundUnder(_popupRoot.Get());
  }
}

void BlackenManager::OnPopupClosed(const std::string& /*contentType*/) {
  SetBackgroundAlpha(_initialAlphaValue);
  Elevate(ViewState{});
}

void BlackenManager::OnAllPopupsClosed() {
  if (!IsOverlayActive()) DeactivateBackground();
}

void BlackenManager::Elevate(const ViewState& opening) {
  engine::GameObject* background = _backgroundObject.GetLive();
  std::string overlayType = opening.Overlay;
  // A type not given by the caller is filled in from the active view, and stays empty when there
  // is none.
  if (IsBlank(overlayType)) {
    const OverlayManager* overlays = _overlayManager.Get();
    const ContentBase* overlay = overlays != nullptr ? overlays->ActiveView() : nullptr;
    overlayType = overlay != nullptr ? overlay->ContentType : std::string();
  }
  std::string popupType = opening.Popup;
  if (IsBlank(popupType)) {
    const PopupManager* popups = _popupManager.Get();
    const ContentBase* popup = popups != nullptr ? popups->ActiveView() : nullptr;
    popupType = popup != nullptr ? popup->ContentType : std::string();
  }

  bool elevated = false;
  for (const NonBlockedObjectInfo& info : _nonBlockedObjects) {
    engine::GameObject* element = info.Object.GetLive();
    if (element == nullptr) continue;
    // An overlay decides alone while there is one: with LoadingOverlay over UpdateRequiredPopup,
    // an element listing only UpdateRequiredPopup is not lifted; once the overlay has gone, it is.
    const bool matches = (IsBlank(overlayType) && Lists(info.ContentTypes, popupType)) ||
                         (!overlayType.empty() && Lists(info.ContentTypes, overlayType));
    // The first match in list order wins; a second matching element goes home, as does every
    // element when the backdrop is missing.
    if (!elevated && matches && background != nullptr) {
      // Under the backdrop, which is the first child of its root: above the
      // darkening, below the popup or overlay. One element is lifted at a time.
      element->GetTransform().SetParent(&background->GetTransform(), true);
      elevated = true;
      continue;
    }
    // Every other element goes home, including one lifted for a view that is gone.
    engine::GameObject* parent = info.OriginalParent.GetLive();
    // An element whose original parent is null or gone ends up without a parent. It becomes the
    // first child whatever its place was before, so of several elements sharing a parent the last
    // one listed ends up first.
    element->GetTransform().SetParent(parent != nullptr ? &parent->GetTransform() : nullptr, true);
    element->GetTransform().SetAsFirstSibling();
  }
}

void BlackenManager::SetBackgroundAlpha(float alpha) {
  engine::Image* image = _backgroundObjectImage.GetLive();
  if (image == nullptr) return;
  glm::vec4 color = image->Color();
  color.a = alpha;
  image->SetColor(color);
}

void BlackenManager::ActivateBackground() {
  if (engine::GameObject* background = _backgroundObject.GetLive();
      background != nullptr && !background->ActiveSelf()) {
    background->SetActive(true);
  }
}

void BlackenManager::DeactivateBackground() {
  if (engine::GameObject* background = _backgroundObject.GetLive()) background->SetActive(false);
}

void BlackenManager::MoveBackgroundUnder(engine::GameObject* root) {
  engine::GameObject* background = _backgroundObject.GetLive();
  if (background == nullptr || root == nullptr) return;
  background->GetTransform().SetParent(&root->GetTransform(), false);
  background->GetTransform().SetAsFirstSibling();
}

}  // namespace ZelkorNavigation
