#pragma once
// One log of the stack: a physics body, a renderer with its own material
// instance, trail emitters, an "add" burst and two holders the rider stands
// on. A log never moves itself: the leading log is moved by a mover and every
// other log follows the one ahead through its JointBehaviour.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/runner/LogTrailParticle.h"

namespace engine {
class Collider;
class MeshRenderer;
class ParticleSystem;
class Rigidbody;
}  // namespace engine

namespace CpiTemplate::Game::Scripts {

class JointBehaviour;
class StackController;

class LogBehaviour : public engine::Component {
 public:
  // Template values.
  engine::GameObject* _logObject = nullptr;
  engine::MeshRenderer* _meshRenderer = nullptr;
  engine::Transform* _characterHolder = nullptr;
  engine::Transform* _endCharacterHolder = nullptr;
  engine::ParticleSystem* _pathParticleLeft = nullptr;
  engine::ParticleSystem* _pathParticleRight = nullptr;
  engine::ParticleSystem* _boosterParticleLeft = nullptr;
  engine::ParticleSystem* _boosterParticleRight = nullptr;
  engine::ParticleSystem* _addParticle = nullptr;

  /// Index in the stack's chain.
  int Order = 0;
  /// Part of the visible, counted stack (set through ToggleLog and KillLog, which tell the stack).
  bool IsFull = false;
  /// The joint on this object.
  JointBehaviour* Joint = nullptr;
  /// The trail shown now.
  LogTrailParticle CurrentTrail = LogTrailParticle::None;

  /// True for the leading log.
  virtual bool IsLeader() const { return false; }
  /// Local z scale of the mesh object.
  float ZScale() const;
  /// The renderer.
  engine::MeshRenderer* MeshRenderer() const { return _meshRenderer; }
  /// The rider's holder on this log.
  engine::Transform* CharacterHolder() const { return _characterHolder; }
  /// The rider's holder at the finish.
  engine::Transform* EndCharacterHolder() const { return _endCharacterHolder; }
  /// The stack this log belongs to.
  StackController* GetStackController() const { return _stackController; }
  /// The physics body on this object (looked up on first use).
  engine::Rigidbody* PhysicsBody();

  /// Stores the stack and the order.
  void Initialize(StackController* stackController, int order);
  /// Follows log; with snap, sits exactly on it.
  void ConnectTo(LogBehaviour* log, bool snap);
  /// Sets the colour of this log's own material instance.
  void SetColor(const glm::vec4& color);
  /// Sets the order.
  void SetOrder(int order) { Order = order; }
  /// Counts the log as full or empty.
  void ToggleLog(bool toggle);
  /// Shows or hides the renderer.
  void ToggleRenderer(bool toggle);
  /// Empties the log and hides it; its joint and physics stay as they are.
  void KillLog();
  /// Parked (true): the log stops following and stays where it is, so neither physics nor the renderer
  /// sees it change; the stack parks the empty logs at the back of its chain. Unparked (false): it
  /// settles behind the log it follows and follows it again.
  void SetParked(bool parked);
  /// True while parked.
  bool IsParked() const { return _parked; }
  /// True: simulated with only x frozen; false: fully frozen and still, placed by code.
  void TogglePhysic(bool toggle);
  /// Lets the log's trigger take part in the physics world or takes it out; a following log's body goes
  /// with it (the leading log keeps its body, which its movers drive).
  void ToggleTrigger(bool toggle);
  /// Shows one kind of trail (None hides all).
  void PlayTrailParticle(LogTrailParticle kind);
  /// Hides the four trail emitters.
  void StopAllTrailParticles();
  /// Plays the add burst (its object is active only while it shows).
  void PlayAddParticle();

 protected:
  void Awake() override;

 private:
  // Puts the add burst's object to rest once the burst is over.
  void ScheduleBurstRest();

  StackController* _stackController = nullptr;
  engine::Rigidbody* _rigidbody = nullptr;
  engine::Collider* _trigger = nullptr;
  bool _parked = false;
  bool _burstRestPending = false;
};

}  // namespace CpiTemplate::Game::Scripts
