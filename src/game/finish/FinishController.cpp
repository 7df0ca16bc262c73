/*
 * Connects a level's finish to the rest of the game: Initialize picks the scraping finish,
 * prepares it with the player, hands each zone a multiplier and colour, then forwards the finish's
 * own events through static ones. Listeners can therefore subscribe to the class instead of one
 * instance. Dispose undoes the forwarding and can run more than once, since OnDestroy calls it
 * too.
 */
#include "game/finish/FinishController.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include <initializer_list>
#include "game/finish/FinishBehaviour.h"
#include "game/finish/FinishMultiplierBehaviour.h"

namespace CpiTemplate::Game::Scripts {
namespace {

// Both ends count, so each window spans 11 zones: index 20 to 30 is inside, 31 is not.
bool InBonusWindow(std::size_t i) {
  for (std::size_t start : {20U, 40U, 60U, 80U, 100U}) {
    if (i >= start && i <= start + 10) return true;
  }
  return false;
}

}  // namespace

void FinishController::Initialize(PlayerController* player) {
  _throwingFinish = GetGameObject().GetComponentInChildren<ThrowingFinishBehaviour>(true);
  _scrapingFinish = GetGameObject().GetComponentInChildren<ScrapingFinishBehaviour>(true);
  _finish = _scrapingFinish;
  _finishAlive = _finish;
  _finishMultipliers = GetGameObject().GetComponentsInChildren<FinishMultiplierBehaviour>(false);
  if (_finish != nullptr) _finish->Initialize(player);
  SetMultipliers();
  if (_finish != nullptr) {
    _finish->FinishSequenceStarted.Subscribe(this, &FinishController::RelayStarted);
    _finish->FinishSequenceCompleted.Subscribe(this, &FinishController::RelayCompleted);
    _subscribed = true;
  }
}

void FinishController::Dispose() {
  // When the whole finish area is destroyed its children go first: the finish may be gone.
  FinishBehaviour* finish = _finishAlive.Get();
  if (finish == nullptr) {
    _subscribed = false;
    return;
  }
  finish->Dispose();
  if (_subscribed) {
    finish->FinishSequenceStarted.Unsubscribe(this, &FinishController::RelayStarted);
    finish->FinishSequenceCompleted.Unsubscribe(this, &FinishController::RelayCompleted);
  }
  _subscribed = false;
}

void FinishController::SetMultipliers() {
  auto& random = engine::World::Current().GetRandom();
  for (std::size_t i = 0; i < _finishMultipliers.size(); ++i) {
    glm::vec4 color(1.0F);
    // Relies on Range leaving out its upper bound, so that the index stays below the palette size.
    if (!_colors.empty()) color = _colors[static_cast<std::size_t>(random.Range(0, static_cast<int>(_colors.size())))];
    int multiplier = static_cast<int>(i) + 1;
    if (InBonusWindow(i)) {
      // A draw of 4 or less gives the big prize. Otherwise a second, separate draw decides between
      // a plain 1 and the middle range.
      if (random.Range(0, 101) <= 4) {
        multiplier = random.Range(50, 101);
      } else if (random.Range(0, 101) <= 4) {
        multiplier = 1;
      } else {
        multiplier = random.Range(5, 25);
      }
    }
    _finishMultipliers[i]->Initialize(multiplier, color);
  }
}

}  // namespace CpiTemplate::Game::Scripts
