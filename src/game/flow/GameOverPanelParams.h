#pragma once
// What the game flow hands the game-over panel: the result, the coins the
// level earned and what to do once the panel has banked them.

#include <functional>
#include <utility>

#include "game/flow/GameContentTypes.h"
#include "navigation/Models/PanelParams.h"

namespace CpiTemplate::Game::Scripts {

class GameOverPanelParams : public ZelkorNavigation::Models::PanelParams {
 public:
  /// Parameters for one level's end; earnedCoin -1 lets the panel pick an amount.
  GameOverPanelParams(bool isSuccess, int earnedCoin, std::function<void()> onCompleted = {})
      : PanelParams(GameContentTypes::GameOverPanel),
        IsSuccess(isSuccess),
        EarnedCoin(earnedCoin),
        OnCompleted(std::move(onCompleted)) {}

  /// The level was completed.
  bool IsSuccess;
  /// Coins earned; -1 asks the panel to pick an amount.
  int EarnedCoin;
  /// Run once the panel has finished banking the coins.
  std::function<void()> OnCompleted;
};

}  // namespace CpiTemplate::Game::Scripts
