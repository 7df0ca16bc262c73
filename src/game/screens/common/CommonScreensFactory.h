#pragma once
// Builds the common overlays and popups in code on a canvas of their own,
// drawn above the game's panels and below the full-screen fade: the tracking-authorization explanation, the no-connection,
// loading, ads-not-ready and consent notices, the update-required, settings
// and no-ads popups, and the darkening behind them; defines each in the
// navigation managers, sets the master volume from the stored sound switch,
// and starts CommonUiController.
//
// Every view is built inactive (views rest inactive between opens). The
// scene owns everything built.

#include <string>

namespace engine {
class Button;
class GameObject;
class Scene;
}  // namespace engine

namespace ZelkorNavigation {
class Nav;
}

namespace Game::ZelkorTemplates::UI::Ad::Scripts {
class AdsNotReadyOverlay;
}

namespace Game::ZelkorTemplates::UI::Common::Scripts {

class ConsentOverlay;
class IDFAAuthorizationOverlay;
class LoadingOverlay;
class NoAdsPopup;
class NoInternetOverlay;
class SettingsPopup;
class UpdateRequiredPopup;

class CommonScreensFactory {
 public:
  /// The consent text's links.
  static constexpr const char* PrivacyUrl = "https://quendra.example/privacy";
  static constexpr const char* TermsUrl = "https://quendra.example/terms";

  /// Sorting order of the screens' canvas (the game's panels draw at 0 and 10, the fade at 100).
  static constexpr int SortingOrder = 50;

  /// What Build made; valid while the canvas exists.
  struct Objects {
    engine::GameObject* Canvas = nullptr;
    engine::GameObject* PopupRoot = nullptr;
    engine::GameObject* OverlayRoot = nullptr;
    IDFAAuthorizationOverlay* Authorization = nullptr;
    NoInternetOverlay* NoInternet = nullptr;
    LoadingOverlay* Loading = nullptr;
    Ad::Scripts::AdsNotReadyOverlay* AdsNotReady = nullptr;
    ConsentOverlay* Consent = nullptr;
    UpdateRequiredPopup* UpdateRequired = nullptr;
    SettingsPopup* Settings = nullptr;
    NoAdsPopup* NoAds = nullptr;
  };

  /// Builds the screens' canvas and views in scene and defines the views in nav's managers.
  static Objects Build(engine::Scene& scene, ZelkorNavigation::Nav& nav);

  /// A round settings button (a gear) under parent that registers the settings popup when clicked.
  static engine::Button& CreateSettingsButton(engine::GameObject& parent, const std::string& name = "SettingsButton");
};

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts
