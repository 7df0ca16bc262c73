#pragma once
// The running world: time, random source, scene, routine runner, application
// facts and the engine systems, stepped one frame at a time.
//
// Exactly one World is current per process (the engine's one instance, like
// the single scene runtime of a game engine); it becomes current when
// constructed and stops being current when destroyed. Game code reaches the
// engine through World::Current(). Tests construct one World per test and step
// frames with an exact dt, so every run is deterministic.
//
// Frame order: begin-frame systems (input, network) → Start → fixed steps
// (FixedUpdate, physics, fixed-step routines) → Update → routines → systems'
// update (tweens) → LateUpdate → systems' late update (cameras) → render →
// end-of-frame routines → deferred destruction → end-frame systems.

#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "engine/core/RoutineRunner.h"
#include "engine/core/Scene.h"
#include "engine/core/System.h"
#include "engine/core/Time.h"

namespace engine {

/// Settings of a World, validated once at construction.
struct WorldOptions {
  /// Seed of the world's random source.
  std::uint64_t randomSeed = 0x5eed;
  /// Fixed physics step in seconds.
  float fixedDeltaTime = 0.02F;
};

class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The current world; asserts that one exists.
  static World& Current();
  /// The current world or nullptr.
  static World* TryCurrent();

  /// Timing facts.
  Time& GetTime() { return _time; }
  /// The seeded random source.
  Random& GetRandom() { return _random; }
  /// The scene.
  Scene& GetScene() { return _scene; }
  /// The routine runner.
  RoutineRunner& GetRoutines() { return _routines; }
  /// Application and screen facts.
  Application& GetApplication() { return _application; }

  /// Adds a system (constructed with args) and returns it; one per type.
  template <class S, class... A>
  S& AddSystem(A&&... args) {
    auto system = std::make_unique<S>(std::forward<A>(args)...);
    S& ref = *system;
    RegisterSystem(std::type_index(typeid(S)), std::move(system));
    return ref;
  }
  /// The system of type S, or nullptr.
  template <class S>
  S* GetSystem() const {
    auto it = _systemsByType.find(std::type_index(typeid(S)));
    return it == _systemsByType.end() ? nullptr : static_cast<S*>(it->second);
  }

  /// Runs one frame that took unscaledDeltaTime seconds of real time.
  void Step(float unscaledDeltaTime);
  /// Runs frames frames of dt seconds each.
  void StepFrames(int frames, float dt);
  /// Runs frames of dt seconds until seconds of real time have passed.
  void StepSeconds(float seconds, float dt);

  /// Pauses or resumes the application (components hear OnApplicationPause).
  void SetPaused(bool paused);
  /// Gives or takes focus (components hear OnApplicationFocus).
  void SetFocused(bool focused);
  /// Tells components the application quits (once), then ends every routine.
  void NotifyQuit();
  /// True once NotifyQuit ran.
  bool HasQuit() const { return _quitNotified; }

 private:
  void RegisterSystem(std::type_index type, std::unique_ptr<System> system);
  template <class F>
  void ForSystems(F&& f);

  Time _time;
  Random _random;
  Application _application;
  Scene _scene;
  RoutineRunner _routines{_time};
  std::vector<std::unique_ptr<System>> _systems;
  std::unordered_map<std::type_index, System*> _systemsByType;
  World* _previous = nullptr;
  bool _quitNotified = false;
};

}  // namespace engine
