#pragma once
// Builds the game's screens on its canvas: the navigation managers with the
// loading, in-game (with its settings button) and game-over (with its league
// leaderboard) panels registered, the common overlays and popups on a canvas
// of their own, and the full-screen fade on a canvas of its own above
// everything. Call before the game controller
// is created (it opens the loading panel when it wakes).

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace ZelkorNavigation {
class Nav;
}

namespace CpiTemplate::Game::Scripts {
class CrossfadeBehaviour;
}

namespace CpiTemplate::Game::Scripts::UI {

class GameOverPanel;
class InGamePanel;
class LoadingPanel;

/// What GameScreens::Build made.
struct GameScreensRefs {
  ZelkorNavigation::Nav* Navigation = nullptr;
  LoadingPanel* Loading = nullptr;
  InGamePanel* InGame = nullptr;
  GameOverPanel* GameOver = nullptr;
  CrossfadeBehaviour* Fade = nullptr;
};

struct GameScreens {
  /// Sorting order of the fade's canvas (above every panel and popup).
  static constexpr int kFadeSortingOrder = 100;
  /// Height of the band at the top of the screen that the level title, the coin bar and the settings
  /// button take, in reference units; world labels stay below it.
  static constexpr float kTopBandHeight = 400.0F;
  /// Builds everything under canvas (a scaled root canvas object).
  static GameScreensRefs Build(engine::Scene& scene, engine::GameObject& canvas);
};

}  // namespace CpiTemplate::Game::Scripts::UI
