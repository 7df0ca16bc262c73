/*
 * Runs the end-of-level panel from opening through claim to close. Open checks the parameters,
 * wires the scene parts once, then UpdatePanel fills the texts and starts the top area's drop.
 * When the drop ends, and after it the league table's animation if there is a table, Expand grows
 * the shrunk elements and unlocks the buttons. A claim hands the coin flight two callbacks: one
 * credits PlayerData, the other leads to OnCompleted. OnClosed puts scales and positions back so
 * that the next open can play the same entrance.
 */
#include "game/screens/gameover/GameOverPanel.h"

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/flow/models/PlayerData.h"
#include "game/screens/gameover/CurrencyElement.h"
#include "game/screens/gameover/ILeaderboardTable.h"
#include "game/screens/gameover/MovingCoinAnimator.h"
#include "game/tools/KiloFormatter.h"
#include "runtime/CoroutineController.h"

namespace CpiTemplate::Game::Scripts::UI {

using ::Game::Scripts::Models::PlayerData;
using ::Game::Scripts::Tools::KiloFormatter::KiloFormat;

namespace {

void SetActive(engine::GameObject* obj, bool active) {
  if (obj != nullptr) obj->SetActive(active);
}

template <class C>
engine::GameObject* ObjectOf(const engine::Weak<C>& c) {
  C* p = c.Get();
  return p != nullptr ? &p->GetGameObject() : nullptr;
}

void SetAnchoredPosition(const engine::Weak<engine::RectTransform>& rect, glm::vec2 position) {
  if (engine::RectTransform* r = rect.Get()) r->SetAnchoredPosition(position);
}

}  // namespace

// The stored number is what a claim banks; the text only mirrors it. UpdatePanel overwrites both
// at every open, so a different amount has to be set after Open.
void GameOverPanel::SetResultEarnedAmount(int amount) {
  _resultEarnedAmount = amount;
  if (engine::Text* text = _multipliedAmountText.Get()) text->SetText(KiloFormat(amount));
}

// Null is ignored, so optional scene parts can be passed unchecked. It is called only during the
// first open, which keeps each element in the list once.
void GameOverPanel::AddShrinked(engine::GameObject* element) {
  if (element == nullptr) return;
  element->GetTransform().SetLocalScale(glm::vec3(0.0F));
  _shrinkedElements.emplace_back(element);
}

void GameOverPanel::Open(std::shared_ptr<ZelkorNavigation::Models::PanelParams> params) {
  auto gameOver = std::dynamic_pointer_cast<GameOverPanelParams>(params);
  if (gameOver == nullptr) {
    _log.Debug("Panel params required for opening the GameOverPanel.");
    return;
  }
  // An amount of -1 asks for a random reward: a draw of 150 gives 1500 coins. The result is
  // written into the shared parameters, so the caller's object holds it too.
  if (gameOver->EarnedCoin == -1) gameOver->EarnedCoin = 10 * engine::World::Current().GetRandom().Range(100, 200);
  _params = gameOver;
  // This has to come before UpdatePanel, which uses the claim button and amount text that the
  // first open copies out of the layout group.
  if (_isFirstOpen) {
    InitializeOnFirstOpen();
    _isFirstOpen = false;
  }
  UpdatePanel();
  PanelView::Open(std::move(params));
  engine::Log::Info(fmt::format("Game-over panel opened: level {} {}, {} coins earned", PlayerData::Instance().PlayerLevel(),
                                gameOver->IsSuccess ? "completed" : "failed", gameOver->EarnedCoin));
}

void GameOverPanel::InitializeOnFirstOpen() {
  _claimButton = _nonAdGroup.ClaimButton;
  if (engine::Button* claim = _claimButton.Get()) {
    _claimToken = claim->OnClick.Subscribe([this] { OnClaimButtonClicked(); });
    AddShrinked(&claim->GetGameObject());
  }
  SetActive(ObjectOf(_rejectButton), false);
  AddShrinked(_nonAdGroup.EarnedAmountArea.Get());
  SetActive(_nonAdGroup.MainObject.Get(), true);
  AddShrinked(_coinBarArea.Get());
  _earnedAmountText = _nonAdGroup.EarnedAmountText;
  AddShrinked(ObjectOf(_resultMessage));
  // The layout is chosen here once, while UpdatePanel tests the same switch at every open. Switch
  // and table therefore have to be set before the first open. The emoji area joins the shrunk
  // elements only when it is the one shown.
  if (_isLeaderboardActive && _leaderboardTable != nullptr) {
    SetAnchoredPosition(_leaderboardSlot, {0.0F, 50.0F});
    SetActive(ObjectOf(_leaderboardSlot), true);
    _leaderboardTable->Initialize();
    SetActive(ObjectOf(_emojiArea), false);
  } else {
    SetAnchoredPosition(_emojiArea, {0.0F, 50.0F});
    SetActive(ObjectOf(_emojiArea), true);
    AddShrinked(ObjectOf(_emojiArea));
    SetActive(ObjectOf(_leaderboardSlot), false);
  }
  MovingCoinAnimator* coins = _movingCoinAnimator.Get();
  engine::RectTransform* start = _nonAdGroup.InitialCoinPosition.Get();
  // Only the coin flight's starting place is set here; the target is set at each claim.
  if (coins != nullptr && start != nullptr) coins->SetInitialTransform(*start);
}

void GameOverPanel::SetInteraction(bool on) {
  if (engine::Button* claim = _claimButton.Get()) claim->SetInteractable(on);
  if (engine::Button* reject = _rejectButton.Get()) reject->SetInteractable(on);
}

void GameOverPanel::UpdatePanel() {
  // The buttons stay locked during the entrance; Expand's tweens unlock them.
  SetInteraction(false);
  if (engine::Text* earned = _earnedAmountText.Get()) earned->SetText(fmt::format("+{}", _params->EarnedCoin));
  SetResultEarnedAmount(_params->EarnedCoin);
  if (engine::Text* message = _resultMessage.Get()) {
    message->SetText(_params->IsSuccess ? fmt::format("LEVEL {0}\nCOMPLETED!", PlayerData::Instance().PlayerLevel())
                                        : std::string("TRY\nAGAIN"));
  }
  const bool withTable = _isLeaderboardActive && _leaderboardTable != nullptr;
  if (withTable) {
    _leaderboardTable->UpdateLeaderboard();
  } else {
    ShowEmoji(_params->IsSuccess);
  }
  // A claim hides these two, so each open has to show them again.
  SetActive(_multiplierArea.Get(), true);
  SetActive(ObjectOf(_claimButton), true);
  // The layout without ads has no use for the reject button: it stays hidden.
  engine::RectTransform* top = _topArea.Get();
  // With no top area there is no drop to wait for, so the other elements grow at once.
  if (top == nullptr) {
    Expand();
    return;
  }
  // The tween callbacks can run after the panel or the top area is gone, so they hold weak
  // references and look them up again each time.
  engine::Weak<GameOverPanel> self(this);
  engine::Weak<engine::RectTransform> topRect(top);
  // The drop starts from the current height, normally kTopAreaHiddenY, and ends at 0. Only y is
  // animated; x is read back at each step and kept.
  engine::Tweens::Manager()
      .To<float>([topRect] { return topRect.Get() != nullptr ? topRect.Get()->AnchoredPosition().y : 0.0F; },
                 [topRect](float y) {
                   if (engine::RectTransform* r = topRect.Get()) r->SetAnchoredPosition({r->AnchoredPosition().x, y});
                 },
                 0.0F, TopPanelDropTime)
      .SetEase(engine::Ease::InExpo)
      .SetUpdate(true)
      .SetTarget(top)
      .OnComplete([self, withTable] {
        GameOverPanel* panel = self.Get();
        if (panel == nullptr) return;
        if (!withTable) {
          panel->Expand();
          return;
        }
        // The table is a plain pointer read again when the drop ends, so it has to stay set and
        // alive until then. Nothing expands until the table calls back.
        panel->_leaderboardTable->PlayUpdateAnimation([self] {
          GameOverPanel* p = self.Get();
          if (p == nullptr) return;
          if (engine::Button* reject = p->_rejectButton.Get()) {
            engine::TransformTweens::DOScale(reject->GetTransform(), glm::vec3(1.0F), 0.25F).SetDelay(2.0F).SetUpdate(true);
          }
          p->Expand();
        });
      });
}

void GameOverPanel::ShowEmoji(bool success) {
  engine::Image* background = _emojiBackground.Get();
  if (background != nullptr) background->GetGameObject().SetActive(success);
  if (engine::Image* emoji = _emojiImage.Get()) emoji->SetSprite(success ? _victoryEmoji : _defeatEmoji);
  if (!success || background == nullptr) return;
  // The spin loops without end, so the one from an earlier win has to be stopped or two tweens
  // would write the same rotation.
  _emojiBackgroundTweener.Kill();
  engine::Transform& spin = background->GetTransform();
  spin.SetLocalRotation(glm::quat(1.0F, 0.0F, 0.0F, 0.0F));
  // A full turn about the axis facing the viewer every 5 seconds, without end.
  engine::Weak<engine::Image> target(background);
  // Linear easing gives a steady 72 degrees a second, and since 360 degrees looks the same as 0,
  // the restart shows no jump.
  _emojiBackgroundTweener = engine::Tweens::Manager()
                                .FromTo<float>(
                                    [target](float degrees) {
                                      if (engine::Image* i = target.Get()) {
                                        i->GetTransform().SetLocalRotation(
                                            glm::angleAxis(glm::radians(-degrees), glm::vec3(0.0F, 0.0F, 1.0F)));
                                      }
                                    },
                                    0.0F, 360.0F, 5.0F)
                                .SetEase(engine::Ease::Linear)
                                .SetLoops(-1, engine::LoopType::Restart)
                                .SetUpdate(true)
                                .SetTarget(&spin);
}

void GameOverPanel::Expand() {
  engine::Weak<GameOverPanel> self(this);
  // All elements grow together, and the first one to finish unlocks the buttons. The unlock comes
  // only from these completions, so at least one listed element has to be alive.
  for (const auto& element : _shrinkedElements) {
    engine::GameObject* obj = element.Get();
    if (obj == nullptr) continue;
    engine::TransformTweens::DOScale(obj->GetTransform(), glm::vec3(1.0F), ShrinkElementsExpansionTime)
        .SetEase(engine::Ease::OutExpo)
        .SetUpdate(true)
        .OnComplete([self] {
          if (GameOverPanel* panel = self.Get()) panel->SetInteraction(true);
        });
  }
}

void GameOverPanel::OnClaimButtonClicked() {
  if (_params == nullptr) return;
  // Locking before anything else keeps a second press from banking the same coins again.
  SetInteraction(false);
  // A copy, so a later SetResultEarnedAmount cannot change what this claim credits.
  const int amount = _resultEarnedAmount;
  engine::Log::Info(fmt::format("Claim pressed: {} coins", amount));
  engine::Weak<engine::Text> earnedText(_earnedAmountText);
  engine::Tweens::Manager()
      .FromTo<int>(
          [earnedText](int value) {
            if (engine::Text* t = earnedText.Get()) t->SetText(KiloFormat(value));
          },
          amount, 0, 1.0F)
      .SetEase(engine::Ease::OutCubic)
      .SetUpdate(true)
      .SetTarget(this);
  SetActive(_multiplierArea.Get(), false);
  SetActive(ObjectOf(_claimButton), false);
  SetActive(ObjectOf(_rejectButton), false);
  MovingCoinAnimator* coins = _movingCoinAnimator.Get();
  // Both the credit and OnCompleted hang on the coin flight, so without an animator the claim ends
  // here with an error.
  if (coins == nullptr) {
    engine::Log::Error("The game-over panel has no coin animator: the coins cannot be banked");
    return;
  }
  // Coins head for the icon, or for the bar itself if the icon is gone. Without a bar the target
  // marker stays where it was.
  if (CurrencyElement* bar = _coinBar.Get()) {
    engine::GameObject* icon = bar->_coinIcon.Get();
    coins->SetTargetPosition(icon != nullptr ? *icon : bar->GetGameObject());
  }
  // The callbacks keep these parameters alive, so OnCompleted belongs to the open that was claimed
  // even if _params is replaced meanwhile.
  std::shared_ptr<GameOverPanelParams> params = _params;
  coins->Move(
      [amount] {
        auto& data = PlayerData::Instance();
        // The balance is read when the first coin lands, not at the press, so changes made during
        // the flight are kept.
        data.SetCurrencyAmount(data.CurrencyAmount() + amount);
        engine::Log::Info(fmt::format("Coins credited: {} (balance {})", amount, data.CurrencyAmount()));
      },
      [params] {
        ZelkorCoroutine::CoroutineController::DoAfterGivenTime(
            1.0F,
            [params] {
              if (params->OnCompleted) params->OnCompleted();
            },
            std::nullopt, false, false);
      });
}

void GameOverPanel::Close() {
  GetGameObject().SetActive(false);
  OnClosed();
}

void GameOverPanel::OnClosed() {
  PanelView::OnClosed();
  if (_isLeaderboardActive && _leaderboardTable != nullptr) _leaderboardTable->ResetCompetitorFrame();
  // AddShrinked sets the zero scale only at the first open; every later entrance relies on this
  // reset.
  for (const auto& element : _shrinkedElements) {
    if (engine::GameObject* obj = element.Get()) obj->GetTransform().SetLocalScale(glm::vec3(0.0F));
  }
  SetAnchoredPosition(_topArea, {0.0F, kTopAreaHiddenY});
}

}  // namespace CpiTemplate::Game::Scripts::UI
