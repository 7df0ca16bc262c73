#pragma once
// Gate blocks: labelled blocks stacked in columns (groups). The first block
// of a group that the leading log touches acts once; the whole group is then
// used up, so the height at which the stack passes decides which block counts.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class Collider;
class ParticleSystem;
class WorldText;
}  // namespace engine

namespace CpiTemplate::Game::Scripts {

class InteractableParentBehaviour;
class StackController;

/// Block kinds that authoring tools create.
enum class InteractableTypes : std::int32_t { Adder = 0, Subtracter = 1 };

class InteractableBehaviour : public engine::Component {
 public:
  // Template values.
  engine::WorldText* _text = nullptr;
  InteractableTypes _interactableType = InteractableTypes::Adder;
  int _value = 0;
  engine::GameObject* _interactableCube = nullptr;

  /// Raised with this block when the leading log touches it (before it acts).
  engine::Event<InteractableBehaviour*> OnInteracted;

  /// The group this block belongs to.
  InteractableParentBehaviour* InteractableParent = nullptr;
  /// Height of the block's cube (its local y scale).
  float CubeHeight() const;
  /// The block's kind.
  InteractableTypes InteractableType() const { return _interactableType; }
  /// The block's value.
  int Value() const { return _value; }
  /// Sets the value (the label follows at the next SetText).
  void SetValue(int value) { _value = value; }
  /// Stops the block from acting.
  void Disable() { _disabled = true; }
  /// True once the block or its group was used.
  bool IsDisabled() const { return _disabled; }
  /// The label text of this block.
  virtual std::string Label() const = 0;
  /// Writes the label into the text component.
  virtual void SetText();
  /// What touching the block does to the stack.
  virtual void Interact(StackController& stackController) = 0;

 protected:
  void Awake() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  bool _disabled = false;
};

/// Adds its value in logs.
class AdderBehaviour : public InteractableBehaviour {
 public:
  std::string Label() const override;
  void Interact(StackController& stackController) override;
};

/// Removes its value in logs.
class SubtracterBehaviour : public InteractableBehaviour {
 public:
  std::string Label() const override;
  void Interact(StackController& stackController) override;
};

/// Multiplies the stack's logs by its value, up to MaxLogs.
class MultiplierBehaviour : public InteractableBehaviour {
 public:
  /// The most logs a multiplier grows a stack to.
  static constexpr int MaxLogs = 500;
  std::string Label() const override;
  void Interact(StackController& stackController) override;
};

/// Divides the stack's logs by its value, rounding up: it never takes the last log.
class DividerBehaviour : public InteractableBehaviour {
 public:
  std::string Label() const override;
  void Interact(StackController& stackController) override;
};

/// A column of blocks: touching one disables them all.
class InteractableParentBehaviour : public engine::Component {
 public:
  /// The puff played where a block was passed (template value).
  engine::ParticleSystem* _puffParticle = nullptr;

  /// Moves the puff to position and plays it.
  void Pass(const glm::vec3& position);
  /// Gives every block a fresh random value for its kind (authoring).
  void ReRoll(const std::function<int(int, int)>& random);
  /// A random block value: adders 10…24, others 5…9.
  static int GetRandomValue(InteractableTypes type, const std::function<int(int, int)>& random);
  /// The blocks of this group.
  const std::vector<InteractableBehaviour*>& Children() const { return _children; }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void OnChildrenInteracted(InteractableBehaviour* block);
  std::vector<engine::Weak<InteractableBehaviour>> _subscribed;
  std::vector<InteractableBehaviour*> _children;
};

}  // namespace CpiTemplate::Game::Scripts
