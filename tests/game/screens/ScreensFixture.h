#pragma once
// The game's screens as the game builds them (navigation, loading, in-game
// and game-over panels, fade) on a phone-shaped headless screen, with a
// fresh save and the pointer driven through the input system.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include <glm/vec2.hpp>

#include "TempDir.h"
#include "TestWorld.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/ObscuredStore.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/models/PlayerData.h"
#include "game/flow/stats/PlayerStats.h"
#include "game/screens/ingame/GameScreens.h"
#include "navigation/Nav.h"
#include "navigation/PanelManager.h"

namespace quendra::test {

class ScreensFixture : public testing::Test {
 public:
  using PlayerData = ::Game::Scripts::Models::PlayerData;

  explicit ScreensFixture(glm::ivec2 screen = {1125, 2436}) {
    auto opened = engine::KeyValueStore::Open(dir / "save.db");
    store.emplace(std::move(opened).Value());
    engine::PlayerPrefs::Bind(&*store);
    obscured.emplace(std::move(engine::ObscuredStore::Create(*store, "test-secret", "device")).Value());
    Velmora::Plugins::VelStats::PlayerStats::UseStore(&*obscured);
    PlayerData::ResetRegistration();
    Velmora::Plugins::VelStats::PlayerStats::Initialize(&PlayerData::Stats());
    w.World().AddSystem<engine::TweenSystem>();
    input = &w.World().AddSystem<engine::Input>();
    w.World().AddSystem<engine::EventSystem>();
    w.World().AddSystem<engine::UiSystem>();
    w.World().GetApplication().SetScreenSize(screen.x, screen.y);
    auto& canvasObj = w.Scene().CreateGameObject("GameCanvas");
    canvasObj.AddComponent<engine::Canvas>();
    canvasObj.AddComponent<engine::CanvasScaler>();
    engine::RectTransform::Require(canvasObj).StretchToParent();
    screens = CpiTemplate::Game::Scripts::UI::GameScreens::Build(w.Scene(), canvasObj);
    w.Step();
  }
  ~ScreensFixture() override {
    w.Scene().Clear();
    Velmora::Plugins::VelStats::PlayerStats::UseStore(nullptr);
    engine::PlayerPrefs::Bind(nullptr);
  }

  static PlayerData& Data() { return PlayerData::Instance(); }
  static ZelkorNavigation::PanelManager& Panels() { return *ZelkorNavigation::Nav::Panel(); }

  /// The screen rectangle of c's object, in pixels.
  static engine::Rect ScreenRect(const engine::Component& c) {
    return c.GetGameObject().GetComponent<engine::RectTransform>()->ScreenRect();
  }
  /// A finger tap (down one frame, up the next) at p, in pixels.
  void Tap(glm::vec2 p) {
    input->InjectTouch(1, engine::TouchPhase::Began, p);
    w.Step();
    input->InjectTouch(1, engine::TouchPhase::Ended, p);
    w.Step();
  }
  /// Taps the middle of button.
  void Tap(const engine::Button& button) { Tap(ScreenRect(button).Center()); }

  TempDir dir;
  TestWorld w;
  std::optional<engine::KeyValueStore> store;
  std::optional<engine::ObscuredStore> obscured;
  engine::Input* input = nullptr;
  CpiTemplate::Game::Scripts::UI::GameScreensRefs screens;
};

}  // namespace quendra::test
