/*
 * Puts together the navigation object, the three main panels, the common overlays and the fade,
 * and returns raw pointers to the main parts. The order matters: the panels need the panel root,
 * the leaderboard needs the finished game-over panel, and registration needs both the panels and
 * the navigation. The three panels go on the caller's canvas, while the fade gets a canvas that
 * outlives scene loads.
 */
#include "game/screens/ingame/GameScreens.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/text/WorldTextSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/flow/CrossfadeBehaviour.h"
#include "game/flow/GameContentTypes.h"
#include "game/screens/common/CommonScreensFactory.h"
#include "game/screens/common/UiBuilder.h"
#include "game/screens/gameover/CurrencyElement.h"
#include "game/screens/gameover/GameOverPanel.h"
#include "game/screens/gameover/GameOverPanelFactory.h"
#include "game/screens/ingame/InGamePanel.h"
#include "game/screens/ingame/LoadingPanel.h"
#include "game/screens/leaderboard/GameOverLeaderboard.h"
#include "navigation/BackButtonListener.h"
#include "navigation/Nav.h"
#include "navigation/PanelManager.h"

namespace CpiTemplate::Game::Scripts::UI {

namespace {

using Builder = ::Game::ZelkorTemplates::UI::Common::Scripts::UiBuilder;


LoadingPanel& BuildLoadingPanel(engine::GameObject& parent) {
  auto& root = Builder::Stretched(parent, "LoadingPanel").GetGameObject();
  // Switched off before the panel component is added, so the panel starts hidden and shows only
  // once something opens it.
  root.SetActive(false);
  Builder::AddImage(root, engine::BuiltinSprite::WhitePixel, {0.16F, 0.42F, 0.86F, 1.0F}, true);
  auto& title = Builder::Element(root, "Title", {0.5F, 0.58F}, {0.0F, 0.0F}, {1050.0F, 300.0F});
  Builder::AddText(title, "QUENDRA", 170.0F);
  auto& line = Builder::Element(root, "Loading", {0.5F, 0.47F}, {0.0F, 0.0F}, {900.0F, 120.0F});
  Builder::AddText(line, "LOADING...", 80.0F, true, {1.0F, 1.0F, 1.0F, 0.85F}, false);
  return root.AddComponent<LoadingPanel>();
}

InGamePanel& BuildInGamePanel(engine::GameObject& parent) {
  auto& root = Builder::Stretched(parent, "InGamePanel").GetGameObject();
  root.SetActive(false);
  auto& panel = root.AddComponent<InGamePanel>();
  // Anchored to the middle of the top edge and 310 units below it. Moving the title, the coin bar
  // or the settings button further down calls for a matching kTopBandHeight.
  auto& level = Builder::Element(root, "LevelText", {0.5F, 1.0F}, {0.0F, -310.0F}, {900.0F, 160.0F});
  // The text is only a start value: InGamePanel::Open writes the real level through this link.
  panel._levelText = &Builder::AddText(level, "LEVEL 1", 115.0F);
  CurrencyElement::Create(root, {1.0F, 1.0F}, {-230.0F, -130.0F});
  auto& settings = engine::RectTransform::Require(
      ::Game::ZelkorTemplates::UI::Common::Scripts::CommonScreensFactory::CreateSettingsButton(root).GetGameObject());
  // The shared factory decides the button's first place, so it is anchored again here to the top
  // left corner, level with the coin bar at the right (both at y -130).
  settings.SetAnchors({0.0F, 1.0F}, {0.0F, 1.0F});
  settings.SetAnchoredPosition({130.0F, -130.0F});
  return panel;
}

}  // namespace

// The returned pointers do not own anything; the objects belong to the scene. The navigation and
// fade objects are marked to survive a scene load, the panels under canvas are not marked here.
GameScreensRefs GameScreens::Build(engine::Scene& scene, engine::GameObject& canvas) {
  GameScreensRefs refs;
  auto& navObj = scene.CreateGameObject("Navigation");
  navObj.MarkDontDestroyOnLoad();
  refs.Navigation = &navObj.AddComponent<ZelkorNavigation::Nav>();
  navObj.AddComponent<ZelkorNavigation::BackButtonListener>();

  auto& panels = Builder::Stretched(canvas, "Panels").GetGameObject();
  refs.Loading = &BuildLoadingPanel(panels);
  refs.InGame = &BuildInGamePanel(panels);
  // The world label system is optional: without it, or without a Canvas on the given object, the
  // screens are built just the same and no band is reserved.
  if (auto* labels = engine::World::Current().GetSystem<engine::WorldTextSystem>()) {
    if (auto* root = canvas.GetComponent<engine::Canvas>()) labels->KeepClearOfTop(*root, kTopBandHeight);
  }
  refs.GameOver = &GameOverPanelFactory::Create(panels);
  // Needs the game-over panel complete, since the board is built inside that panel's slot.
  ZelkorFakeLeaderboard::UI::GameOverLeaderboard::Attach(*refs.GameOver);
  // Each panel is registered under its content type. Without a manager the panels still exist and
  // are returned, but are not registered.
  if (ZelkorNavigation::PanelManager* manager = refs.Navigation->PanelManager.Get()) {
    manager->AddDefinition(GameContentTypes::LoadingPanel, *refs.Loading);
    manager->AddDefinition(GameContentTypes::InGamePanel, *refs.InGame);
    manager->AddDefinition(GameContentTypes::GameOverPanel, *refs.GameOver);
  }
  ::Game::ZelkorTemplates::UI::Common::Scripts::CommonScreensFactory::Build(scene, *refs.Navigation);

  auto& fadeCanvas = scene.CreateGameObject("FadeCanvas");
  fadeCanvas.MarkDontDestroyOnLoad();
  // Its own canvas with order 100 lets the fade cover the panels whatever their order inside the
  // other canvas.
  fadeCanvas.AddComponent<engine::Canvas>().SetSortingOrder(kFadeSortingOrder);
  fadeCanvas.AddComponent<engine::CanvasScaler>();
  engine::RectTransform::Require(fadeCanvas).StretchToParent();
  auto& fadeObj = Builder::Stretched(fadeCanvas, "Crossfade").GetGameObject();
  Builder::AddImage(fadeObj, engine::BuiltinSprite::WhitePixel, {0.07F, 0.09F, 0.18F, 1.0F}, true);
  // The fade hides itself when it wakes, until its first transition.
  refs.Fade = &fadeObj.AddComponent<CrossfadeBehaviour>();
  return refs;
}

}  // namespace CpiTemplate::Game::Scripts::UI
