/*
 * Passes each frame's scaled and unscaled time to the tween manager, and adds the owning system
 * when the manager is first requested.
 */
#include "engine/tween/TweenSystem.h"

#include "engine/core/World.h"

namespace engine {

void TweenSystem::OnUpdate() {
  const Time& time = World::Current().GetTime();
  _manager.Update(time.DeltaTime(), time.UnscaledDeltaTime());
}

TweenManager& Tweens::Manager() {
  World& world = World::Current();
  if (auto* system = world.GetSystem<TweenSystem>()) return system->Manager();
  return world.AddSystem<TweenSystem>().Manager();
}

}  // namespace engine
