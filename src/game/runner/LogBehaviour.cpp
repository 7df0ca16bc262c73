#include "game/runner/LogBehaviour.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/RigidbodyConstraints.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/runner/JointBehaviour.h"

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

void LogBehaviour::KillLog() {
  IsFull = false;
  ToggleRenderer(false);
}

void LogBehaviour::SetParked(bool parked) {
  if (_parked == parked || Joint == nullptr) return;
  _parked = parked;
  Joint->SetEnabled(!parked);
  if (!parked && Joint->IsActive()) Joint->SettleOnConnected();
}

void LogBehaviour::ToggleTrigger(bool toggle) {
  if (_trigger == nullptr) _trigger = GetComponent<engine::Collider>();
  if (_trigger != nullptr) _trigger->SetEnabled(toggle);
}

void LogBehaviour::TogglePhysic(bool toggle) {
  engine::Rigidbody* body = PhysicsBody();
  if (body == nullptr) return;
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
  if (_addParticle != nullptr) _addParticle->Play();
}

}  // namespace CpiTemplate::Game::Scripts
