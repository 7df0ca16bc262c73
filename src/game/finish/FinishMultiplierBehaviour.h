#pragma once
// One zone of the finish ramp, labelled "x" and its multiplier, tinted with
// its own colour. It reports logs sliding into it and the rider reaching it.

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class Collider;
class Material;
class MeshRenderer;
class ParticleSystem;
class WorldText;
}  // namespace engine

namespace CpiTemplate::Game::Scripts {

class LogBehaviour;

class FinishMultiplierBehaviour : public engine::Component {
 public:
  // Template values.
  bool _manuel = false;
  int _multiplier = 1;
  glm::vec4 _color{1.0F};
  engine::WorldText* _textField = nullptr;
  engine::MeshRenderer* _platformRenderer = nullptr;
  std::vector<engine::ParticleSystem*> _interactionParticles;

  /// A log entered some zone.
  static inline engine::Event<FinishMultiplierBehaviour*, LogBehaviour*> LogEnter;
  /// The rider entered some zone.
  static inline engine::Event<FinishMultiplierBehaviour*> Finished;

  /// The zone's multiplier.
  int Multiplier() const { return _multiplier; }
  /// Zones are used once.
  bool Reusable() const { return false; }
  /// The zone's tint.
  glm::vec4 Color() const { return _color; }
  /// The zone's own tinted material, or nullptr before Initialize.
  engine::Material* ColoredMaterial() const { return _coloredMaterial; }
  /// True once the flash played.
  bool Highlighted() const { return _highlighted; }
  /// True once the particles played.
  bool ParticlePlayed() const { return _particlePlayed; }

  /// Numbers and tints the zone (a manual zone keeps its template values).
  void Initialize(int multiplier, const glm::vec4& color);
  /// Flashes the platform white and back once ("_EmissionColor", 0.1 s).
  void PlayHighLight();
  /// Plays the zone's particles once.
  void PlayParticle();
  void Dispose() {}

 protected:
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  engine::Material* _coloredMaterial = nullptr;
  bool _highlighted = false;
  bool _particlePlayed = false;
};

}  // namespace CpiTemplate::Game::Scripts
