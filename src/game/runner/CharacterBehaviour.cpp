/*
 * Switches one rider between three states: parented to a log's holder, played by the animator, and
 * simulated as a ragdoll. ChangeAnimation ends a ragdoll before it plays a state, and
 * ToggleRagdoll disables the animator while the bodies are simulated, so the two don't drive the
 * bones together. AttachTo and the idle routine both tween the rider's transform and kill its
 * running tweens first. Awake stores the parent and rotation that Detach, balancing and the end of
 * the idle routine go back to.
 */
#include "game/runner/CharacterBehaviour.h"

#include "engine/anim/RiderRig.h"
#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Rigidbody.h"
#include "engine/text/WorldText.h"
#include "engine/tween/TransformTweens.h"
#include "game/camera/CameraController.h"
#include "game/runner/LogBehaviour.h"

namespace CpiTemplate::Game::Scripts {

// The parent and rotation must be stored here, before AttachTo first moves the rider under a log.
// Both physics toggles then make the bodies kinematic, so the rider starts out animated.
void CharacterBehaviour::Awake() {
  _initialParent = GetTransform().Parent();
  Animation = std::make_unique<AnimationBehaviour>(_animator);
  _initialRotation = GetTransform().Rotation();
  ToggleRagdoll(false);
  TogglePhysic(false);
}

// Replays the last requested state after a re-enable; None means that nothing was requested yet.
// Because this goes through ChangeAnimation, it also ends a ragdoll that was active.
void CharacterBehaviour::OnEnable() {
  if (_lastAnimationType != AnimationType::None && Animation) ChangeAnimation(_lastAnimationType);
}

void CharacterBehaviour::OnDestroy() { Dispose(); }

void CharacterBehaviour::Initialize() {
  _isInitialized = true;
  standInBalance = true;
}

void CharacterBehaviour::Dispose() {
  // Makes a second call harmless, such as OnDestroy following an explicit Dispose.
  if (!_isInitialized) return;
  KillTweens();
  _isInitialized = false;
  standInBalance = false;
  StopIdleRoutine();
}

void CharacterBehaviour::KillTweens() { engine::TransformTweens::DOKill(GetTransform()); }

void CharacterBehaviour::StopIdleRoutine() {
  if (auto* world = engine::World::TryCurrent()) world->GetRoutines().Stop(_idleRoutine);
  _idleRoutine = {};
}

bool CharacterBehaviour::PhysicEnabled() const {
  auto* body = GetComponent<engine::Rigidbody>();
  return body != nullptr && !body->IsKinematic();
}

const std::vector<engine::Rigidbody*>& CharacterBehaviour::BoneRigidBodies() {
  // A separate flag records the lookup, so a body without bones isn't searched again. Bones added
  // after the first call are not picked up.
  if (!_bonesLookedUp) {
    _bonesLookedUp = true;
    if (_body != nullptr) _rigidbodies = _body->GetComponentsInChildren<engine::Rigidbody>(true);
  }
  return _rigidbodies;
}

engine::Transform& CharacterBehaviour::BodyTransform() {
  return RagdollEnabled && _body != nullptr ? _body->GetTransform() : GetTransform();
}

void CharacterBehaviour::ChangeAnimation(AnimationType type) {
  if (RagdollEnabled) ToggleRagdoll(false);
  _lastAnimationType = type;
  if (Animation) Animation->ChangeAnimation(type);
}

void CharacterBehaviour::AttachTo(LogBehaviour* log, bool instance, float duration, bool isEnd,
                                  std::function<void()> onChange) {
  if (log == nullptr) return;
  KillTweens();
  engine::Transform* holder = isEnd ? log->EndCharacterHolder() : log->CharacterHolder();
  if (holder == nullptr) holder = &log->GetTransform();
  GetTransform().SetParent(holder, true);
  if (instance) {
    GetTransform().SetLocalPosition(glm::vec3(0.0F));
    if (onChange) onChange();
    return;
  }
  auto tween = engine::TransformTweens::DOLocalMove(GetTransform(), glm::vec3(0.0F), duration);
  // The callback waits for the end of the move, whereas the instant path runs it at once.
  // CurrentLog is set without waiting, so IsOnLog is already true while the rider is still moving.
  if (onChange) tween.OnComplete(std::move(onChange));
  CurrentLog = log;
}

void CharacterBehaviour::SetText(int count) {
  if (_text != nullptr) _text->SetText(std::to_string(count));
}

void CharacterBehaviour::ToggleText(bool toggle) {
  if (_text != nullptr) _text->GetGameObject().SetActive(toggle);
}

void CharacterBehaviour::Detach(engine::GameObject* parent) {
  // Leave the log before its object is deactivated: a rider still parented below it would be
  // switched off too.
  GetTransform().SetParent(_initialParent, true);
  CurrentLog = nullptr;
  if (parent != nullptr) parent->SetActive(false);
}

void CharacterBehaviour::ToggleRagdoll(bool toggle) {
  if (_animator != nullptr) _animator->SetEnabled(!toggle);
  TogglePhysic(toggle);
  if (_rig != nullptr) {
    _rig->SetRagdollEnabled(toggle);
  } else {
    // Without a rig the bones are switched one by one; kinematic is the opposite of simulated,
    // hence the negation.
    for (engine::Rigidbody* bone : BoneRigidBodies()) bone->SetIsKinematic(!toggle);
  }
  RagdollEnabled = toggle;
}

void CharacterBehaviour::TogglePhysic(bool toggle) {
  if (_rigidbody == nullptr) _rigidbody = GetComponent<engine::Rigidbody>();
  if (_rigidbody != nullptr) _rigidbody->SetIsKinematic(!toggle);
}

void CharacterBehaviour::ToggleWaveIdle(bool toggle) {
  // Stopping first keeps a repeated true from running two idle routines at once.
  StopIdleRoutine();
  if (toggle) {
    // The balancing turn in Update would pull against the turn towards the camera. Passing false
    // later does not switch balancing back on; that takes ToggleBalance or Initialize.
    standInBalance = false;
    _idleRoutine = engine::World::Current().GetRoutines().Start(IdleRoutine(), this);
  } else {
    KillTweens();
    engine::TransformTweens::DORotateQuaternion(GetTransform(), _initialRotation, 0.5F);
  }
}

engine::Routine CharacterBehaviour::IdleRoutine() {
  auto& random = engine::World::Current().GetRandom();
  while (true) {
    const AnimationType pick = random.Range(0, 2) == 0 ? AnimationType::Idle : AnimationType::Waving;
    ChangeAnimation(pick);
    KillTweens();
    if (pick == AnimationType::Idle) {
      engine::TransformTweens::DORotateQuaternion(GetTransform(), _initialRotation, 0.5F);
    } else if (auto* cam = CameraController::CurrentCamera()) {
      // Limited to the Y axis, so the rider turns towards the camera without tipping up or down to
      // it.
      engine::TransformTweens::DOLookAt(GetTransform(), cam->GetTransform().Position(), 0.5F,
                                        engine::AxisConstraint::Y);
    }
    // The shortest wait, 2 seconds, outlasts the 0.5 second turn, so a turn can finish before the
    // next pick kills the tweens.
    co_yield engine::WaitForSeconds{random.Range(2.0F, 4.0F)};
  }
}

void CharacterBehaviour::StandInBalance(float deltaTime) {
  engine::Transform& t = GetTransform();
  // Turns by a share of the remaining angle: sensitivity 5 and a 0.02 second frame give 0.1, so a
  // tenth of the tilt goes in that frame.
  t.SetRotation(engine::math::Slerp(t.Rotation(), _initialRotation, _balanceSensitivity * deltaTime));
}

void CharacterBehaviour::Update() {
  const float dt = engine::World::Current().GetTime().DeltaTime();
  if (standInBalance) StandInBalance(dt);
  if (auto* input = engine::World::Current().GetSystem<engine::Input>()) {
    if (input->GetKeyDown(engine::KeyCode::T)) {
      _textToggle = !_textToggle;
      ToggleText(_textToggle);
    }
  }
  if (_text != nullptr) {
    if (engine::Camera* camera = CameraController::MainCamera()) {
      // Pointing from the camera to the rider turns the text the same way as the view. The length
      // check skips the frame when both positions coincide, as a zero vector has no direction.
      const glm::vec3 away = GetTransform().Position() - camera->GetTransform().Position();
      if (glm::dot(away, away) > 1e-8F) _text->GetTransform().SetRotation(engine::math::LookRotation(away));
    }
  }
}

}  // namespace CpiTemplate::Game::Scripts
