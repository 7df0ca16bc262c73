/*
 * Assembles the game-over panel from UiBuilder elements and stores references to the parts in the
 * panel's fields, which GameOverPanel later reads when it opens. The root is switched off before
 * anything is added, so nothing shows while it is half built. Positions and start states here have
 * to agree with what the panel animates: the top area waits above its place, and the layout group,
 * leaderboard slot and coins start inactive.
 */
#include "game/screens/gameover/GameOverPanelFactory.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/screens/common/UiBuilder.h"
#include "game/screens/common/ZelButton.h"
#include "game/screens/gameover/CurrencyElement.h"
#include "game/screens/gameover/GameOverPanel.h"
#include "game/screens/gameover/MovingCoinAnimator.h"
#include "game/screens/gameover/SuccessWordsElement.h"

namespace CpiTemplate::Game::Scripts::UI {

namespace {

using Builder = ::Game::ZelkorTemplates::UI::Common::Scripts::UiBuilder;

constexpr glm::vec2 kCentre{0.5F, 0.5F};
// Half transparent, so the gold is denser where the two burst squares overlap.
constexpr glm::vec4 kGold{1.0F, 0.85F, 0.3F, 0.5F};

// The label is a child of the button, so it scales and hides with it. It is 20 units smaller than
// the button in both directions, which leaves a margin of 10 on each side.
engine::Button& MakeButton(engine::GameObject& parent, const char* name, const char* label, glm::vec2 position,
                           glm::vec4 color) {
  auto& obj = Builder::Element(parent, name, kCentre, position, {620.0F, 200.0F});
  Builder::AddImage(obj, engine::BuiltinSprite::RoundedPanel, color, true);
  auto& button = obj.AddComponent<::Game::ZelkorTemplates::UI::Common::Scripts::ZelButton>();
  auto& text = Builder::Element(obj, "Label", kCentre, {0.0F, 0.0F}, {600.0F, 180.0F});
  Builder::AddText(text, label, 100.0F);
  return button;
}

}  // namespace

GameOverPanel& GameOverPanelFactory::Create(engine::GameObject& parent) {
  auto& root = Builder::Stretched(parent, "GameOverPanel").GetGameObject();
  root.SetActive(false);
  auto& panel = root.AddComponent<GameOverPanel>();
  // Without a UiSystem in the world both emoji sprites stay null.
  if (auto* ui = engine::World::Current().GetSystem<engine::UiSystem>()) {
    panel._victoryEmoji = ui->Sprites().Get(engine::BuiltinSprite::EmojiHappy);
    panel._defeatEmoji = ui->Sprites().Get(engine::BuiltinSprite::EmojiSad);
  }
  // A dim over the scene that also keeps taps away from the game.
  Builder::AddImage(Builder::Stretched(root, "Dim").GetGameObject(), engine::BuiltinSprite::WhitePixel,
                       {0.03F, 0.05F, 0.15F, 0.68F}, true);

  auto& top = Builder::Element(root, "TopArea", {0.5F, 1.0F}, {0.0F, GameOverPanel::kTopAreaHiddenY}, {1125.0F, 800.0F});
  auto& topRect = *top.GetComponent<engine::RectTransform>();
  // With the pivot on the top edge, an anchored y of 0 lines that edge up with the top of the
  // panel, and 225 puts it 225 units above. The panel's drop ends at 0 for this reason.
  topRect.SetPivot({0.5F, 1.0F});
  topRect.SetAnchoredPosition({0.0F, GameOverPanel::kTopAreaHiddenY});
  panel._topArea = &topRect;
  CurrencyElement& coinBar = CurrencyElement::Create(top, {1.0F, 1.0F}, {-230.0F, -130.0F});
  panel._coinBar = &coinBar;
  // The same object serves twice: as the area that grows during the entrance and, through
  // _coinBar, as the coins' destination.
  panel._coinBarArea = &coinBar.GetGameObject();
  // The message is placed 540 below the area's top edge, so before the drop it is only 540 - 225 =
  // 315 below the panel's top. Its zero scale, not the raised area, keeps it out of sight.
  auto& message = Builder::Element(top, "ResultMessage", {0.5F, 1.0F}, {0.0F, -540.0F}, {1050.0F, 400.0F});
  engine::Text& messageText = Builder::AddText(message, "", 128.0F);
  messageText.SetLineSpacing(1.05F);
  panel._resultMessage = &messageText;

  auto& emojiArea = Builder::Element(root, "EmojiArea", kCentre, {0.0F, 50.0F}, {560.0F, 560.0F});
  panel._emojiArea = emojiArea.GetComponent<engine::RectTransform>();
  // Two squares a quarter turn apart make an eight-pointed burst that spins behind a won level's emoji.
  auto& burst = Builder::Element(emojiArea, "EmojiBackground", kCentre, {0.0F, 0.0F}, {540.0F, 540.0F});
  panel._emojiBackground = &Builder::AddImage(burst, engine::BuiltinSprite::RoundedPanel, kGold);
  auto& burst2 = Builder::Element(burst, "Burst", kCentre, {0.0F, 0.0F}, {540.0F, 540.0F});
  // The tilt sits on the child because ShowEmoji overwrites the parent's rotation. As a child,
  // this square also spins and hides together with the first one.
  burst2.GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(45.0F), glm::vec3(0.0F, 0.0F, 1.0F)));
  Builder::AddImage(burst2, engine::BuiltinSprite::RoundedPanel, kGold);
  // A sibling of the burst, not a child, so it stays upright while the burst spins. The sprite
  // given here is replaced when ShowEmoji runs.
  auto& emoji = Builder::Element(emojiArea, "Emoji", kCentre, {0.0F, 0.0F}, {440.0F, 440.0F});
  panel._emojiImage = &Builder::AddImage(emoji, engine::BuiltinSprite::EmojiHappy);
  auto& slot = Builder::Element(root, "LeaderboardSlot", kCentre, {0.0F, 50.0F}, {1000.0F, 1100.0F});
  slot.SetActive(false);
  panel._leaderboardSlot = slot.GetComponent<engine::RectTransform>();

  // Stays off until the panel's first open switches MainObject on.
  auto& group = Builder::Stretched(root, "NonAdGroup").GetGameObject();
  group.SetActive(false);
  panel._nonAdGroup.MainObject = &group;
  auto& earned = Builder::Element(group, "EarnedAmount", kCentre, {0.0F, -360.0F}, {720.0F, 180.0F});
  panel._nonAdGroup.EarnedAmountArea = &earned;
  auto& earnedCoin = Builder::Element(earned, "Coin", {0.0F, 0.5F}, {140.0F, 0.0F}, {150.0F, 150.0F});
  Builder::AddImage(earnedCoin, engine::BuiltinSprite::Coin);
  // This coin icon marks where a claim's burst starts, so the coins seem to come out of the earned
  // amount.
  panel._nonAdGroup.InitialCoinPosition = earnedCoin.GetComponent<engine::RectTransform>();
  auto& earnedText = Builder::Element(earned, "Amount", kCentre, {80.0F, 0.0F}, {520.0F, 180.0F});
  panel._nonAdGroup.EarnedAmountText = &Builder::AddText(earnedText, "+0", 140.0F, true, {1.0F, 0.9F, 0.35F, 1.0F});
  panel._nonAdGroup.ClaimButton =
      &MakeButton(group, "ClaimButton", "CLAIM", {0.0F, -650.0F}, {0.2F, 0.78F, 0.35F, 1.0F});
  // Placed under the root, so switching the layout group does not affect it. It is left active
  // here because the first open hides it.
  engine::Button& reject = MakeButton(root, "RejectButton", "NO, THANKS", {0.0F, -900.0F}, {0.5F, 0.5F, 0.55F, 1.0F});
  panel._rejectButton = &reject;
  auto& multiplier = Builder::Element(root, "MultiplierArea", kCentre, {0.0F, -500.0F}, {600.0F, 120.0F});
  panel._multiplierArea = &multiplier;
  // The panel keeps writing to this text but shows and hides only its parent, so switching the
  // child off below keeps it hidden.
  auto& multiplied = Builder::Element(multiplier, "MultipliedAmount", kCentre, {0.0F, 0.0F}, {600.0F, 120.0F});
  panel._multipliedAmountText = &Builder::AddText(multiplied, "", 80.0F);
  // The rewarded layout shows the multiplied amount; this layout shows the earned amount only.
  multiplied.SetActive(false);

  auto& words = Builder::Element(root, "SuccessWords", kCentre, {0.0F, 420.0F}, {900.0F, 200.0F});
  auto& wordsElement = words.AddComponent<SuccessWordsElement>();
  wordsElement._text = &Builder::AddText(words, "", 130.0F, true, {1.0F, 0.85F, 0.3F, 1.0F});

  auto& flight = Builder::Element(root, "MovingCoins", kCentre, {0.0F, 0.0F}, {10.0F, 10.0F});
  auto& animator = flight.AddComponent<MovingCoinAnimator>();
  // The list order is the launch order: coin 0 triggers the credit and the last coin triggers the
  // hand-back. Coins start inactive because CoinsInFlight counts active ones.
  for (int i = 0; i < kCoinCount; ++i) {
    auto& coin = Builder::Element(flight, "Coin" + std::to_string(i), kCentre, {0.0F, 0.0F}, {110.0F, 110.0F});
    animator._coins.emplace_back(&Builder::AddImage(coin, engine::BuiltinSprite::Coin));
    coin.SetActive(false);
  }
  // The marker is a sibling of the coins' parent. Move shifts that parent to the start position,
  // and a marker inside it would be carried along.
  auto& marker = Builder::Element(root, "CoinTarget", kCentre, {0.0F, 0.0F}, {10.0F, 10.0F});
  animator._targetPosition = &marker;
  panel._movingCoinAnimator = &animator;
  return panel;
}

}  // namespace CpiTemplate::Game::Scripts::UI
