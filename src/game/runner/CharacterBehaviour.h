#pragma once
// The rider on the stack: parented to a log's holder and carried along, kept
// upright by a smoothed balancing rotation, waving while the level waits,
// surfing during the run, dancing at the end and falling as a ragdoll when the
// run fails. A text above it shows the number of logs.

#include <functional>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "game/runner/AnimationBehaviour.h"

namespace engine {
class Animator;
class RiderRig;
class Rigidbody;
class WorldText;
}  // namespace engine

namespace CpiTemplate::Game::Scripts {

class LogBehaviour;

class CharacterBehaviour : public engine::Component {
 public:
  static constexpr float PushForce = 10.0F;
  static constexpr bool SelfInitialize = false;

  // Template values.
  engine::Animator* _animator = nullptr;
  engine::RiderRig* _rig = nullptr;
  engine::GameObject* _body = nullptr;
  engine::WorldText* _text = nullptr;
  float _balanceSensitivity = 5.0F;

  /// Keep upright every frame.
  bool standInBalance = false;  // NOLINT(readability-identifier-naming): the rider's public flag
  /// The animation wrapper.
  std::unique_ptr<AnimationBehaviour> Animation;
  /// The log the rider stands on, or nullptr.
  LogBehaviour* CurrentLog = nullptr;
  /// True while on a log.
  bool IsOnLog() const { return CurrentLog != nullptr; }
  /// True while the ragdoll has taken over.
  bool RagdollEnabled = false;
  /// True once the run ended.
  bool GameEnded() const { return _gameEnded; }
  /// True when the rider's own body is simulated.
  bool PhysicEnabled() const;
  /// The physics bodies of the ragdoll bones.
  const std::vector<engine::Rigidbody*>& BoneRigidBodies();
  /// Where the rider is: the ragdoll's root bone while the ragdoll has taken over, otherwise the rider's own transform.
  engine::Transform& BodyTransform();

  void Initialize();
  void Dispose();
  /// Changes the animation state (restores animation from a ragdoll first).
  void ChangeAnimation(AnimationType type);
  /// Parents the rider to log's holder (the end holder when isEnd), moving there over duration seconds.
  void AttachTo(LogBehaviour* log, bool instance, float duration, bool isEnd, std::function<void()> onChange);
  /// Shows count on the text.
  void SetText(int count);
  /// Shows or hides the text.
  void ToggleText(bool toggle);
  /// Back to the original parent; deactivates parent when given.
  void Detach(engine::GameObject* parent);
  /// Ragdoll on or off.
  void ToggleRagdoll(bool toggle);
  /// Own body simulated or kinematic.
  void TogglePhysic(bool toggle);
  /// Idle and wave at random while waiting (true), or stop and turn back upright.
  void ToggleWaveIdle(bool toggle);
  /// Balancing on or off.
  void ToggleBalance(bool toggle) { standInBalance = toggle; }
  /// Marks the run ended.
  void SetGameEnd() { _gameEnded = true; }
  /// The last requested animation.
  AnimationType LastAnimationType() const { return _lastAnimationType; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void StandInBalance(float deltaTime);
  engine::Routine IdleRoutine();
  void KillTweens();
  void StopIdleRoutine();

  AnimationType _lastAnimationType = AnimationType::None;
  bool _gameEnded = false;
  bool _textToggle = true;
  bool _isInitialized = false;
  bool _bonesLookedUp = false;
  engine::Rigidbody* _rigidbody = nullptr;
  std::vector<engine::Rigidbody*> _rigidbodies;
  engine::Transform* _initialParent = nullptr;
  glm::quat _initialRotation{1.0F, 0.0F, 0.0F, 0.0F};
  engine::RoutineHandle _idleRoutine;
};

}  // namespace CpiTemplate::Game::Scripts
