#pragma once
// Builds the game-over panel in code (emoji layout, leaderboard switch off),
// inactive, under parent. The scene owns what it builds.

namespace engine {
class GameObject;
}

namespace CpiTemplate::Game::Scripts::UI {

class GameOverPanel;

struct GameOverPanelFactory {
  /// Number of coins in a claim's burst.
  static constexpr int kCoinCount = 12;
  /// Builds the panel under parent (a full-screen element of a canvas), inactive.
  static GameOverPanel& Create(engine::GameObject& parent);
};

}  // namespace CpiTemplate::Game::Scripts::UI
