#pragma once
// The panel at the end of every level, won or lost: the result ("LEVEL {0}"
// and "COMPLETED!", or "TRY" and "AGAIN"), the coins earned, and a victory
// or defeat emoji (or, switched on, the league table in its slot). The top
// area drops in, then the other elements grow from nothing; the claim
// button then banks the coins: the amount counts down, a burst of coins
// flies to the coin bar, the coins are credited when the first one lands,
// and 1 second (game time) after the last one lands the panel hands back
// through the parameters' OnCompleted. One claim per open.

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "game/flow/GameOverPanelParams.h"
#include "navigation/PanelView.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RectTransform;
class Sprite;
class Text;
}  // namespace engine

namespace CpiTemplate::Game::Scripts::UI {

class CurrencyElement;
class ILeaderboardTable;
class MovingCoinAnimator;

/// The layout without rewarded ads.
struct NonAdGroup {
  engine::Weak<engine::GameObject> EarnedAmountArea;
  engine::Weak<engine::GameObject> MainObject;
  engine::Weak<engine::Button> ClaimButton;
  engine::Weak<engine::Text> EarnedAmountText;
  engine::Weak<engine::RectTransform> InitialCoinPosition;
};

class GameOverPanel : public ZelkorNavigation::PanelView {
 public:
  using PanelView::Open;
  /// Seconds of the top area's drop.
  static constexpr float TopPanelDropTime = 0.35F;
  /// Seconds of each shrunk element's expansion.
  static constexpr float ShrinkElementsExpansionTime = 0.2F;
  /// Anchored position of the top area while the panel is hidden (above its place).
  static constexpr float kTopAreaHiddenY = 225.0F;

  // Scene values.
  std::shared_ptr<const engine::Sprite> _victoryEmoji;
  std::shared_ptr<const engine::Sprite> _defeatEmoji;
  engine::Weak<engine::RectTransform> _topArea;
  engine::Weak<engine::GameObject> _coinBarArea;
  engine::Weak<engine::RectTransform> _emojiArea;
  engine::Weak<engine::Image> _emojiBackground;
  engine::Weak<engine::Image> _emojiImage;
  engine::Weak<engine::Text> _resultMessage;
  engine::Weak<MovingCoinAnimator> _movingCoinAnimator;
  engine::Weak<engine::Button> _rejectButton;
  engine::Weak<engine::Text> _multipliedAmountText;
  engine::Weak<engine::GameObject> _multiplierArea;
  engine::Weak<CurrencyElement> _coinBar;
  NonAdGroup _nonAdGroup;
  /// Where a league table goes; shown instead of the emoji when _isLeaderboardActive.
  engine::Weak<engine::RectTransform> _leaderboardSlot;
  /// The table in the slot (set together with the switch).
  ILeaderboardTable* _leaderboardTable = nullptr;
  /// Shows the league table instead of the emoji; off until the table exists.
  bool _isLeaderboardActive = false;

  /// The table in the slot, or nullptr.
  ILeaderboardTable* LeaderboardTableElement() const { return _leaderboardTable; }
  /// The amount a claim banks.
  int ResultEarnedAmount() const { return _resultEarnedAmount; }
  /// Sets the amount a claim banks and shows it, kilo-formatted, in the multiplied-amount text.
  void SetResultEarnedAmount(int amount);
  /// The parameters of the current open.
  const std::shared_ptr<GameOverPanelParams>& CurrentParams() const { return _params; }
  /// The claim button (once first opened), or nullptr.
  engine::Button* ClaimButton() const { return _claimButton.Get(); }

  /// Opens with GameOverPanelParams; other parameters are refused (Debug line, panel stays inactive).
  void Open(std::shared_ptr<ZelkorNavigation::Models::PanelParams> params) override;
  /// Deactivates, then reports closed.
  void Close() override;
  /// Reports closed and re-arms the shrunk elements and the top area for the next open.
  void OnClosed() override;
  /// Banks the coins (the claim button's handler).
  void OnClaimButtonClicked();

 private:
  void InitializeOnFirstOpen();
  void UpdatePanel();
  void ShowEmoji(bool success);
  void Expand();
  void SetInteraction(bool on);
  void AddShrinked(engine::GameObject* element);

  ZelkorLog::ZelLog _log{"GameOverPanel", ZelkorLog::DebugLevels::Debug};
  std::shared_ptr<GameOverPanelParams> _params;
  engine::Weak<engine::Text> _earnedAmountText;
  engine::Weak<engine::Button> _claimButton;
  std::vector<engine::Weak<engine::GameObject>> _shrinkedElements;
  engine::Tween _emojiBackgroundTweener;
  bool _isFirstOpen = true;
  int _resultEarnedAmount = 0;
  engine::EventToken _claimToken;
};

}  // namespace CpiTemplate::Game::Scripts::UI
