/*
 * Sets up one zone of the ramp and reports what touches it. Initialize gives the zone its number,
 * label and own material, which PlayHighLight later flashes. OnTriggerEnter sorts visitors into
 * logs and the rider and raises the matching static event, leaving the reaction to the
 * subscribers. The flash and the particles are each guarded by a flag and play once.
 */
#include "game/finish/FinishMultiplierBehaviour.h"

#include <string>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/text/WorldText.h"
#include "engine/tween/TweenSystem.h"
#include "game/runner/CharacterBehaviour.h"
#include "game/runner/GameLayers.h"
#include "game/runner/LogBehaviour.h"

namespace CpiTemplate::Game::Scripts {

void FinishMultiplierBehaviour::Initialize(int multiplier, const glm::vec4& color) {
  // A manual zone skips only the assignment; its label and material are still set up below from
  // the template values.
  if (!_manuel) {
    _multiplier = multiplier;
    _color = color;
  }
  if (_platformRenderer != nullptr) {
    auto materials = _platformRenderer->SharedMaterials();
    if (materials.size() >= 2 && materials[1] != nullptr) {
      // Only the second material slot is tinted. It is cloned first, since colouring a shared
      // material would recolour every zone that uses it.
      materials[1] = materials[1]->Clone();
      _coloredMaterial = materials[1].get();
      _platformRenderer->SetSharedMaterials(materials);
    }
  }
  if (_textField != nullptr) _textField->SetText(fmt::format("x{}", _multiplier));
  // Forces an opaque tint, for manual zones too.
  _color.a = 1.0F;
  if (_coloredMaterial != nullptr) _coloredMaterial->SetColor(_color);
}

void FinishMultiplierBehaviour::PlayHighLight() {
  if (_highlighted) return;
  // Set even when there is no tinted material, so later calls return early as well.
  _highlighted = true;
  if (_coloredMaterial == nullptr) return;
  engine::Material* material = _coloredMaterial;
  engine::Tweens::Kill(material);
  // The tween starts from the current emission, so black is written first; two yoyo loops of 0.05
  // s then go to white and back to black.
  material->SetColor("_EmissionColor", glm::vec4(0.0F, 0.0F, 0.0F, 1.0F));
  // The material is owned by the renderer, which lives as long as this zone.
  engine::Weak<FinishMultiplierBehaviour> self(this);
  engine::Tweens::Manager()
      .To<glm::vec4>([material] { return material->GetColor("_EmissionColor"); },
                     [material, self](glm::vec4 c) {
                       if (self.Get() != nullptr) material->SetColor("_EmissionColor", c);
                     },
                     glm::vec4(1.0F), 0.05F)
      .SetLoops(2, engine::LoopType::Yoyo)
      .SetTarget(material);
}

void FinishMultiplierBehaviour::PlayParticle() {
  if (_particlePlayed) return;
  _particlePlayed = true;
  for (engine::ParticleSystem* p : _interactionParticles) {
    if (p != nullptr) p->Play(true);
  }
}

void FinishMultiplierBehaviour::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject& obj = other.GetGameObject();
  // A log's own trigger, by far the most frequent visitor, is told by its object alone: logs never ride
  // below the rider (the rider rides on them), so the search up the hierarchy for one is spared.
  if (obj.Layer() == GameLayers::Log) {
    if (auto* log = obj.GetComponent<LogBehaviour>()) {
      LogEnter.Raise(this, log);
      return;
    }
  }
  if (auto* character = obj.GetComponentInParent<CharacterBehaviour>()) {
    // After the game has ended the rider no longer triggers zones, so sliding on cannot report a
    // second one.
    if (character->GameEnded()) return;
    engine::Transform& t = character->GetTransform();
    const glm::vec3 p = t.Position();
    // The rider is set to the zone's height before Finished is raised, so subscribers already see
    // the final position.
    t.SetPosition({p.x, GetTransform().Position().y, p.z});
    character->ToggleText(false);
    Finished.Raise(this);
    return;
  }
  // Catches logs whose collider sits on a child object or on another layer.
  if (auto* log = obj.GetComponentInParent<LogBehaviour>()) LogEnter.Raise(this, log);
}

}  // namespace CpiTemplate::Game::Scripts
