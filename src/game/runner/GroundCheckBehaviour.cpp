#include "game/runner/GroundCheckBehaviour.h"

#include "engine/core/GameObject.h"
#include "game/finish/FinishBehaviour.h"
#include "game/runner/LeaderLogBehaviour.h"

namespace CpiTemplate::Game::Scripts {

void GroundCheckBehaviour::Awake() { FinishBehaviour::OnPlayerReached.Subscribe(this, &GroundCheckBehaviour::OnPlayerReached); }

void GroundCheckBehaviour::OnDestroy() {
  FinishBehaviour::OnPlayerReached.Unsubscribe(this, &GroundCheckBehaviour::OnPlayerReached);
}

void GroundCheckBehaviour::OnPlayerReached() { _gameEnded = true; }

void GroundCheckBehaviour::Update() {
  if (_gameEnded || _logReached || _leader == nullptr) return;
  if (_leader->GetTransform().Position().y <= GetTransform().Position().y) {
    _logReached = true;
    OnGroundEnter.Raise();
  }
}

}  // namespace CpiTemplate::Game::Scripts
