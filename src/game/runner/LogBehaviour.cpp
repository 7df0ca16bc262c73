/*
 * Keeps one log's state and passes requests on to the joint, body, trigger, renderer and emitters
 * that carry them out. Awake has to run before ConnectTo or SetParked, because it finds the joint
 * both depend on, and it leaves the log frozen with its effects hidden. The stack then calls
 * Initialize, links the logs into a chain, and fills, empties or parks them. Changes of the full
 * flag travel back to the stack through ToggleLog, while the add burst puts itself to rest by a
 * delayed call.
 */
#include "game/runner/LogBehaviour.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/RigidbodyConstraints.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenSystem.h"
#include "game/runner/JointBehaviour.h"
#include "game/runner/StackController.h"

namespace CpiTemplate::Game::Scripts {
namespace {

void SetEmitterActive(engine::ParticleSystem* p, bool active) {
  if (p != nullptr) p->GetGameObject().SetActive(active);
}

}  // namespace

void LogBehaviour::Awake() {
  Joint = GetComponent<JointBehaviour>();
  TogglePhysic(false);
  CurrentTrail = LogTrailParticle::None;
  StopAllTrailParticles();
  SetEmitterActive(_addParticle, false);
}

float LogBehaviour::ZScale() const {
  return _logObject != nullptr ? _logObject->GetTransform().LocalScale().z : 1.0F;
}

engine::Rigidbody* LogBehaviour::PhysicsBody() {
  if (_rigidbody == nullptr) _rigidbody = GetComponent<engine::Rigidbody>();
  return _rigidbody;
}

void LogBehaviour::Initialize(StackController* stackController, int order) {
  _stackController = stackController;
  Order = order;
}

void LogBehaviour::ConnectTo(LogBehaviour* log, bool snap) {
  if (Joint == nullptr || log == nullptr) return;
  Joint->ConnectTo(log->Joint, snap);
}

void LogBehaviour::SetColor(const glm::vec4& color) {
  if (_meshRenderer != nullptr) _meshRenderer->GetMaterial().SetColor(color);
}

void LogBehaviour::ToggleRenderer(bool toggle) {
  if (_meshRenderer != nullptr) _meshRenderer->SetEnabled(toggle);
}

// The stack caches its list of full logs, so a change of the flag has to be reported; writing
// IsFull directly would skip that. Before Initialize there is no stack to tell.
void LogBehaviour::ToggleLog(bool toggle) {
  IsFull = toggle;
  if (_stackController != nullptr) _stackController->NoteFullLogsChanged();
}

void LogBehaviour::KillLog() {
  ToggleLog(false);
  ToggleRenderer(false);
}

void LogBehaviour::SetParked(bool parked) {
  if (_parked == parked || Joint == nullptr) return;
  _parked = parked;
  Joint->SetEnabled(!parked);
  // The chain may be far ahead of a log that was parked, so the log is put at its settled place at
  // once instead of easing in from there.
  if (!parked && Joint->IsActive()) Joint->SettleOnConnected();
}

void LogBehaviour::ToggleTrigger(bool toggle) {
  if (_trigger == nullptr) _trigger = GetComponent<engine::Collider>();
  // A following log's body is only there to carry its trigger: without the trigger, physics need not
  // track the log at all. The body comes first and goes last, so the trigger is always the body's.
  engine::Rigidbody* body = IsLeader() ? nullptr : PhysicsBody();
  if (toggle && body != nullptr) body->SetEnabled(true);
  if (_trigger != nullptr) _trigger->SetEnabled(toggle);
  if (!toggle && body != nullptr) body->SetEnabled(false);
}

void LogBehaviour::TogglePhysic(bool toggle) {
  engine::Rigidbody* body = PhysicsBody();
  if (body == nullptr) return;
  // SetIsKinematic comes last when switching on and first when switching off, so the body is not
  // simulated while its constraints are being swapped. Switching off also clears both velocities,
  // leaving no speed for the next switch on.
  if (toggle) {
    body->SetConstraints(engine::RigidbodyConstraints::FreezePositionX);
    body->SetIsKinematic(false);
  } else {
    body->SetIsKinematic(true);
    body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    body->SetVelocity(glm::vec3(0.0F));
    body->SetAngularVelocity(glm::vec3(0.0F));
  }
}

void LogBehaviour::PlayTrailParticle(LogTrailParticle kind) {
  CurrentTrail = kind;
  StopAllTrailParticles();
  if (kind == LogTrailParticle::Booster) {
    SetEmitterActive(_boosterParticleLeft, true);
    SetEmitterActive(_boosterParticleRight, true);
  } else if (kind == LogTrailParticle::Platform) {
    SetEmitterActive(_pathParticleLeft, true);
    SetEmitterActive(_pathParticleRight, true);
  }
}

void LogBehaviour::StopAllTrailParticles() {
  SetEmitterActive(_pathParticleLeft, false);
  SetEmitterActive(_pathParticleRight, false);
  SetEmitterActive(_boosterParticleLeft, false);
  SetEmitterActive(_boosterParticleRight, false);
}

void LogBehaviour::PlayAddParticle() {
  if (_addParticle == nullptr) return;
  SetEmitterActive(_addParticle, true);
  _addParticle->Play();
  // One pending call is enough: if the burst is replayed meanwhile, that call finds the emitter
  // alive and waits again.
  if (!_burstRestPending) ScheduleBurstRest();
}

void LogBehaviour::ScheduleBurstRest() {
  // The burst's object is active only while the burst shows, so a log at rest costs the particle step
  // nothing: once its loop and its longest-lived particle are over, the object goes inactive.
  const engine::ParticleMainModule& main = _addParticle->Main;
  // With a Duration of 1 s and a lifetime between 0.5 and 0.8 s, the wait is 1 + 0.8 = 1.8 s.
  const float life = std::max(main.Duration, 0.0F) + std::max(main.StartLifetime.Min, main.StartLifetime.Max);
  _burstRestPending = true;
  engine::Weak<LogBehaviour> self(this);
  engine::Tweens::DelayedCall(
      std::max(life, 0.1F),
      [self] {
        LogBehaviour* log = self.Get();
        if (log == nullptr || log->_addParticle == nullptr) return;
        log->_burstRestPending = false;
        if (log->_addParticle->IsAlive(false)) {
          log->ScheduleBurstRest();
        } else {
          SetEmitterActive(log->_addParticle, false);
        }
      },
      false);
}

}  // namespace CpiTemplate::Game::Scripts
