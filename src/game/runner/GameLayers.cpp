/*
 * Decides for each pair of layers whether they collide and writes the answers to the physics
 * world. The rules are tried in order, and the first layer that matches settles the pair.
 */
#include "game/runner/GameLayers.h"

#include <initializer_list>

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace CpiTemplate::Game::Scripts {
namespace {

bool Meets(int a, int b) {
  auto pair = [&](int x, int y) { return (a == x && b == y) || (a == y && b == x); };
  // Log against Leader ends here with false, because a log meets the Finish layer alone.
  switch (a == GameLayers::Log || b == GameLayers::Log ? GameLayers::Log : -1) {
    case GameLayers::Log:
      return pair(GameLayers::Log, GameLayers::Finish);
    default:
      break;
  }
  if (a == GameLayers::TrackTrigger || b == GameLayers::TrackTrigger) {
    return pair(GameLayers::TrackTrigger, GameLayers::Leader);
  }
  if (a == GameLayers::Finish || b == GameLayers::Finish) {
    return pair(GameLayers::Finish, GameLayers::Leader) || pair(GameLayers::Finish, GameLayers::Character);
  }
  if (a == GameLayers::Character || b == GameLayers::Character) {
    return pair(GameLayers::Character, GameLayers::Platform) || pair(GameLayers::Character, engine::layer::Default);
  }
  // Leader against Platform matches no rule above and so collides, which lets the leader land.
  return true;
}

}  // namespace

void GameLayers::ConfigureCollisionMatrix() {
  auto* physics = engine::World::Current().GetSystem<engine::PhysicsWorld>();
  if (physics == nullptr) return;
  for (int a : {Log, Leader, TrackTrigger, Character, Finish}) {
    // Meets gives the same answer either way round, so pairs visited twice get the same setting.
    for (int b = 0; b < engine::layer::Count; ++b) physics->IgnoreLayerCollision(a, b, !Meets(a, b));
  }
}

}  // namespace CpiTemplate::Game::Scripts
