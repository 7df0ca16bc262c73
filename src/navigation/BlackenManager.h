#pragma once
// Darkens the screen behind popups and overlays with a backdrop image, and
// lifts chosen interface elements (a coin counter, say) above the darkening
// while particular popups or overlays are shown.
//
// The backdrop is up while an overlay or a popup is active: it sits as the
// first child of the overlay root while an overlay is up, else of the popup
// root; it goes down when the last popup has gone (at the popup manager's
// AllPopupsClosed, not at the popup's own close) and no overlay is up. A
// popup listed as transparent shows the backdrop with alpha 0; the next
// popup close restores the initial alpha.
//
// The references are given at construction; the component listens to the
// overlay and popup managers (found through Nav) from its creation, or from
// its Start when a manager did not exist yet. Main thread only.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "navigation/NonBlockedObjectInfo.h"
#include "navigation/ViewState.h"

namespace ZelkorNavigation {

class OverlayManager;
class PopupManager;

class BlackenManager : public engine::Component {
 public:
  /// The objects the component works with.
  struct References {
    /// Where popups are drawn.
    engine::GameObject* popupRoot = nullptr;
    /// Where overlays are drawn.
    engine::GameObject* overlayRoot = nullptr;
    /// The darkening backdrop.
    engine::GameObject* backgroundObject = nullptr;
    /// The backdrop's image; its colour's alpha is the darkness.
    engine::Image* backgroundObjectImage = nullptr;
    /// Elements to lift above the backdrop for chosen content types, in priority order.
    std::vector<NonBlockedObjectInfo> nonBlockedObjects;
  };

  /// Keeps the references; they are read at creation.
  explicit BlackenManager(References references);

  /// The backdrop alpha at creation.
  float InitialAlphaValue() const { return _initialAlphaValue; }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void Subscribe();
  void OnOverlayOpening(const std::string& contentType);
  void OnOverlayClosed(const std::string& contentType);
  void OnPopupOpening(const std::string& contentType);
  void OnPopupClosed(const std::string& contentType);
  void OnAllPopupsClosed();
  void Elevate(const ViewState& opening);
  void SetBackgroundAlpha(float alpha);
  void ActivateBackground();
  void DeactivateBackground();
  void MoveBackgroundUnder(engine::GameObject* root);
  bool IsOverlayActive() const;
  bool IsPopupActive() const;

  engine::Weak<engine::GameObject> _popupRoot;
  engine::Weak<engine::GameObject> _overlayRoot;
  engine::Weak<engine::GameObject> _backgroundObject;
  engine::Weak<engine::Image> _backgroundObjectImage;
  std::vector<NonBlockedObjectInfo> _nonBlockedObjects;
  float _initialAlphaValue = 1.0F;
  engine::Weak<OverlayManager> _overlayManager;
  engine::Weak<PopupManager> _popupManager;
};

}  // namespace ZelkorNavigation
