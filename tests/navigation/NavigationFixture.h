#pragma once
// The navigation tests' fixture: a test world with the tween system and
// input, an interface canvas with panel, popup and overlay roots, the Nav
// object with its three managers, and helpers that build views in code.
// The framework's UTC clock follows the world's real time, so time limits
// and the back key's double press move only with test steps.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "TestWorld.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "navigation/ContentManagerBase.h"
#include "navigation/Nav.h"
#include "navigation/OverlayManager.h"
#include "navigation/PanelManager.h"
#include "navigation/PopupManager.h"

namespace quendra::test {

/// The canvas order of the navigation canvas; popups are stamped with this plus 5.
inline constexpr int kNavigationCanvasOrder = 10;

class NavigationTest : public testing::Test {
 protected:
  NavigationTest();
  ~NavigationTest() override;

  /// An interface object under parent (a rect transform), active.
  engine::GameObject& CreateUiObject(std::string name, engine::GameObject& parent);

  /// Builds an inactive view of class V under root and defines it in manager under contentType.
  template <class V, class... A>
  V& AddView(ZelkorNavigation::ContentManagerBase& manager, std::string_view contentType, engine::GameObject& root,
             A&&... args) {
    engine::GameObject& obj = CreateUiObject(std::string(contentType), root);
    V& view = obj.AddComponent<V>(std::forward<A>(args)...);
    manager.AddDefinition(contentType, view);
    obj.SetActive(false);
    return view;
  }
  /// Gives view a close button (an image with a button, child of the view).
  template <class V>
  engine::Button& AddCloseButton(V& view) {
    engine::GameObject& obj = CreateUiObject("CloseButton", view.GetGameObject());
    obj.AddComponent<engine::Image>();
    engine::Button& button = obj.AddComponent<engine::Button>();
    view.CloseButton = &button;
    return button;
  }

  template <class V>
  V& AddPanel(std::string_view contentType) {
    return AddView<V>(*panels, contentType, *panelRoot);
  }
  template <class V>
  V& AddOverlay(std::string_view contentType) {
    return AddView<V>(*overlays, contentType, *overlayRoot);
  }
  template <class V, class... A>
  V& AddPopup(std::string_view contentType, A&&... args) {
    return AddView<V>(*popups, contentType, *popupRoot, std::forward<A>(args)...);
  }

  /// Seconds of real time since the world started.
  double Now() { return w.Time().UnscaledTimeAsDouble(); }
  /// True when some console line contains text.
  bool Logged(std::string_view text) { return w.Log().Contains(text); }

  TestWorld w;
  engine::GameObject* canvas = nullptr;
  engine::GameObject* panelRoot = nullptr;
  engine::GameObject* popupRoot = nullptr;
  engine::GameObject* overlayRoot = nullptr;
  ZelkorNavigation::Nav* nav = nullptr;
  ZelkorNavigation::PanelManager* panels = nullptr;
  ZelkorNavigation::PopupManager* popups = nullptr;
  ZelkorNavigation::OverlayManager* overlays = nullptr;
};

/// Records events and callbacks in the order they happen.
class EventRecorder {
 public:
  EventRecorder() = default;
  ~EventRecorder();
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

  /// Records the manager's five events as "<name>.<Event>:<type>".
  void Listen(ZelkorNavigation::ContentManagerBase& manager, const std::string& name);
  /// Records the view's three events as "<name>.<Event>".
  void Listen(ZelkorNavigation::ContentBase& view, const std::string& name);
  /// Records a popup manager's AllPopupsClosed and IncomingPopupScreen as "<name>.<Event>".
  void ListenToLine(ZelkorNavigation::PopupManager& manager, const std::string& name);
  /// Appends a line (for callbacks).
  void Add(std::string line) { _lines.push_back(std::move(line)); }

  const std::vector<std::string>& Lines() const { return _lines; }
  /// Number of recorded lines equal to line.
  int CountOf(std::string_view line) const;
  void Clear() { _lines.clear(); }

 private:
  std::vector<std::string> _lines;
  std::vector<std::function<void()>> _unsubscribe;
};

}  // namespace quendra::test
