#pragma once
// Builds the one game scene around the levels: the engine systems, the main
// camera with its brain, the three virtual cameras and their controller, the
// light, the input controller with its full-screen raycast catcher, and the
// tutorial hints. Level templates are instantiated into this scene.

#include "engine/core/World.h"

namespace engine {
class Camera;
class Canvas;
class PhysicsWorld;
}  // namespace engine

namespace CpiTemplate::Game::Scripts {

class CameraController;
class InputController;
class TutorialController;

/// What GameScene::Build made.
struct GameSceneRefs {
  engine::Camera* MainCamera = nullptr;
  CameraController* Cameras = nullptr;
  InputController* Input = nullptr;
  TutorialController* Tutorials = nullptr;
  engine::Canvas* Canvas = nullptr;
  engine::PhysicsWorld* Physics = nullptr;
};

/// Scene-wide values designers tune.
struct GameSceneSettings {
  /// Gravity of the physics scene, in units per second squared (downwards).
  float Gravity = 50.0F;
  /// Blend of ordinary camera switches, in seconds.
  float CameraBlendSeconds = 0.8F;
};

class GameScene {
 public:
  /// Adds the systems (if missing) and builds the scene objects.
  static GameSceneRefs Build(engine::World& world, const GameSceneSettings& settings = {});
};

}  // namespace CpiTemplate::Game::Scripts
