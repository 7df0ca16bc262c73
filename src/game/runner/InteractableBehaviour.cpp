/*
 * Turns the leading log's touch on a gate block into a change of the stack's log count.
 * OnTriggerEnter raises OnInteracted, through which the group disables all its blocks, and then
 * calls Interact on the touched one. Each Interact adds or removes logs through the
 * StackController, plays the group's puff at the block and destroys the block's object. The group
 * subscribes in Start, and until then a touch disables nothing.
 */
#include "game/runner/InteractableBehaviour.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/text/WorldText.h"
#include "game/runner/LeaderLogBehaviour.h"
#include "game/runner/StackController.h"

namespace CpiTemplate::Game::Scripts {

float InteractableBehaviour::CubeHeight() const {
  return _interactableCube != nullptr ? _interactableCube->GetTransform().LocalScale().y : 1.0F;
}

void InteractableBehaviour::Awake() {
  InteractableParent = GetGameObject().GetComponentInParent<InteractableParentBehaviour>();
  SetText();
}

void InteractableBehaviour::SetText() {
  if (_text != nullptr) _text->SetText(Label());
}

void InteractableBehaviour::OnTriggerEnter(engine::Collider& other) {
  if (_disabled) return;
  // Searching up the parents lets a collider on a child object of the leading log count. Anything
  // without a leader above it is ignored and leaves the block usable.
  auto* leader = other.GetGameObject().GetComponentInParent<LeaderLogBehaviour>();
  if (leader == nullptr || leader->GetStackController() == nullptr) return;
  // Must come before Interact: the group disables this block and its neighbours here, so no second
  // block of the column can act while the stack changes. The touched block still acts, since its
  // own check has already passed.
  OnInteracted.Raise(this);
  Interact(*leader->GetStackController());
}

std::string AdderBehaviour::Label() const { return fmt::format("+{}", _value); }

void AdderBehaviour::Interact(StackController& stackController) {
  if (InteractableParent != nullptr) InteractableParent->Pass(GetTransform().Position());
  GetScene().Destroy(GetGameObject());
  stackController.AddLog(_value);
}

std::string SubtracterBehaviour::Label() const { return fmt::format("-{}", _value); }

void SubtracterBehaviour::Interact(StackController& stackController) {
  stackController.RemoveLog(_value);
  if (InteractableParent != nullptr) InteractableParent->Pass(GetTransform().Position());
  GetScene().Destroy(GetGameObject());
}

std::string MultiplierBehaviour::Label() const { return fmt::format("X{}", _value); }

void MultiplierBehaviour::Interact(StackController& stackController) {
  const int logs = stackController.ActiveLogCount();
  // With X3, 30 logs grow to 90, so 60 are added; 200 logs stop at 500, so 300 are added. A value
  // below 1 counts as 1 and changes nothing. A stack already above MaxLogs is left as it is,
  // because grown is then smaller than logs.
  const int grown = std::min(MaxLogs, logs * std::max(1, _value));
  if (InteractableParent != nullptr) InteractableParent->Pass(GetTransform().Position());
  GetScene().Destroy(GetGameObject());
  if (grown > logs) stackController.AddLog(grown - logs);
}

std::string DividerBehaviour::Label() const { return fmt::format("/{}", _value); }

void DividerBehaviour::Interact(StackController& stackController) {
  const int logs = stackController.ActiveLogCount();
  const int divisor = std::max(1, _value);
  // Integer division that rounds up: 10 logs divided by 3 keep (10 + 2) / 3 = 4 and lose 6, and a
  // single log always stays. The divisor is at least 1, which rules out a division by zero.
  const int kept = (logs + divisor - 1) / divisor;
  if (logs > kept) stackController.RemoveLog(logs - kept);
  if (InteractableParent != nullptr) InteractableParent->Pass(GetTransform().Position());
  GetScene().Destroy(GetGameObject());
}

void InteractableParentBehaviour::Start() {
  _children = GetGameObject().GetComponentsInChildren<InteractableBehaviour>(true);
  for (InteractableBehaviour* child : _children) {
    child->OnInteracted.Subscribe(this, &InteractableParentBehaviour::OnChildrenInteracted);
    // Held weakly because a used block destroys itself while the group lives on. Later loops go
    // through this list and skip the blocks that are gone.
    _subscribed.emplace_back(child);
  }
}

void InteractableParentBehaviour::OnDestroy() {
  for (auto& weak : _subscribed) {
    if (InteractableBehaviour* child = weak.Get()) {
      child->OnInteracted.Unsubscribe(this, &InteractableParentBehaviour::OnChildrenInteracted);
    }
  }
  _subscribed.clear();
}

void InteractableParentBehaviour::OnChildrenInteracted(InteractableBehaviour* /*block*/) {
  for (auto& weak : _subscribed) {
    if (InteractableBehaviour* child = weak.Get()) child->Disable();
  }
}

void InteractableParentBehaviour::Pass(const glm::vec3& position) {
  if (_puffParticle == nullptr) return;
  _puffParticle->GetTransform().SetPosition(position);
  _puffParticle->Play();
}

int InteractableParentBehaviour::GetRandomValue(InteractableTypes type, const std::function<int(int, int)>& random) {
  return type == InteractableTypes::Adder ? random(10, 25) : random(5, 10);
}

// Looks the blocks up itself, so it doesn't depend on Start having run. Only the values change;
// each label needs a SetText afterwards.
void InteractableParentBehaviour::ReRoll(const std::function<int(int, int)>& random) {
  _children = GetGameObject().GetComponentsInChildren<InteractableBehaviour>(true);
  for (InteractableBehaviour* child : _children) child->SetValue(GetRandomValue(child->InteractableType(), random));
}

}  // namespace CpiTemplate::Game::Scripts
