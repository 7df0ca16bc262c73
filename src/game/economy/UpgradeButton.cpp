/*
 * Carries a purchase from the click to the redrawn button, while subclasses supply the saved level
 * and its cap through virtual methods. Initialize attaches the click listener and draws the first
 * state; OnButtonClicked then charges, raises the level, redraws and tells its listeners. Coins
 * and level are read afresh at each use instead of being cached, so the order of reads and writes
 * matters. The maximum-level flag steers both the price label and its colour.
 */
#include "game/economy/UpgradeButton.h"

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/economy/EconomyController.h"
#include "game/flow/models/PlayerData.h"
#include "game/tools/KiloFormatter.h"

namespace CpiTemplate::Game::Scripts {
namespace {

using ::Game::Scripts::Models::PlayerData;

constexpr float kOnAlpha = 1.0F;
constexpr float kOffAlpha = 0.15F;
/// How far the "MAX" label moves right, once, in reference units.
constexpr float kMaxTextShift = 15.0F;
constexpr glm::vec4 kWhite{1.0F, 1.0F, 1.0F, 1.0F};
constexpr glm::vec4 kGrey{0.5F, 0.5F, 0.5F, 1.0F};
constexpr glm::vec4 kBlack{0.0F, 0.0F, 0.0F, 1.0F};

}  // namespace

UpgradeButton::~UpgradeButton() = default;

bool UpgradeButton::CanBeUpgraded() const { return PlayerData::Instance().CurrencyAmount() >= NextUpgradePrice(); }

std::int32_t UpgradeButton::CurrentUpgradePrice() const {
  return EconomyController::ToCoins(GetUpgradePrice(UpgradeLevel()));
}

std::int32_t UpgradeButton::NextUpgradePrice() const {
  // At level 1 this prices level 2: 250 plus a fifth is 300 coins.
  return EconomyController::ToCoins(GetUpgradePrice(NextUpgradeLevel()));
}

float UpgradeButton::GetUpgradePrice(std::int32_t level) const {
  // Instance() logs when the scene has no economy controller; the price is still the formula's.
  const EconomyController* economy = EconomyController::Instance();
  return economy != nullptr ? economy->GetUpgradePrice(level) : EconomyController::PriceOfLevel(level);
}

void UpgradeButton::SetReferences(engine::Button* button, engine::Text* priceTextField, engine::Text* levelTextField,
                                  engine::GameObject* moneyIcon) {
  const bool wasListening = _listening;
  // Has to run before the references change, because Dispose can only reach the button held now. A
  // button that was not listening waits for a later Initialize.
  if (wasListening) Dispose();
  _button = button;
  _priceTextField = priceTextField;
  _levelTextField = levelTextField;
  _moneyIcon = moneyIcon;
  if (wasListening) Initialize();
}

void UpgradeButton::Initialize() {
  _bgImage = GetGameObject().GetComponent<engine::Image>();
  if (engine::Button* button = _button.Get()) {
    // Re-initializing without a Dispose in between must not buy twice per click.
    button->OnClick.Unsubscribe(this, &UpgradeButton::OnButtonClicked);
    button->OnClick.Subscribe(this, &UpgradeButton::OnButtonClicked);
    _listening = true;
  } else {
    engine::Log::Error("UpgradeButton '" + GetGameObject().Name() + "' has no button and cannot be clicked");
  }
  // Comes before the drawing calls, which read the maximum flag, so a level already saved at the
  // cap shows "MAX" from the start.
  CheckMaxLevel();
  SetInteractableState(CanBeUpgraded());
  UpdatePriceText();
  UpdateLevelText();
}

void UpgradeButton::UpdateButtonState() { SetInteractableState(CanBeUpgraded()); }

void UpgradeButton::Dispose() {
  // Only our own listener: other code may listen to the same control.
  if (engine::Button* button = _button.Get()) button->OnClick.Unsubscribe(this, &UpgradeButton::OnButtonClicked);
  _listening = false;
}

void UpgradeButton::OnButtonClicked() {
  SetInteractableState(false);
  // Checked again at the click, since the coins may have changed after the state was last drawn.
  if (!CanBeUpgraded()) return;
  Upgrade();
  // The level before the purchase decides the price.
  PlayerData& data = PlayerData::Instance();
  // With 500 coins at level 1 this takes 300 and leaves 200. After the level rises,
  // NextUpgradePrice would already give 360.
  data.SetCurrencyAmount(data.CurrencyAmount() - NextUpgradePrice());
  SetUpgradeLevel(UpgradeLevel() + 1);
  // The labels follow SetUpgradeLevel because it may just have set the maximum flag.
  UpdatePriceText();
  UpdateLevelText();
  SetInteractableState(CanBeUpgraded());
  // Raised last, so listeners find the coins, level and labels up to date.
  Pressed.Raise(*this);
}

void UpgradeButton::SetInteractableState(bool on) {
  if (engine::Image* background = _bgImage.Get()) {
    // Only the alpha is replaced, which keeps the image's own tint.
    glm::vec4 color = background->Color();
    color.a = on ? kOnAlpha : kOffAlpha;
    background->SetColor(color);
  }
  if (engine::Button* button = _button.Get()) button->SetInteractable(on);
  if (engine::Text* price = _priceTextField.Get()) {
    // CanBeUpgraded is false at the cap, so without this case each refresh would turn the "MAX"
    // label grey.
    if (_isMaxLevel) {
      price->SetColor(kBlack);
    } else {
      price->SetColor(on ? kWhite : kGrey);
    }
  }
}

void UpgradeButton::UpdatePriceText() {
  engine::Text* price = _priceTextField.Get();
  if (!_isMaxLevel) {
    if (price != nullptr) price->SetText(::Game::Scripts::Tools::KiloFormatter::KiloFormat(NextUpgradePrice()));
    return;
  }
  if (price != nullptr) {
    price->SetColor(kBlack);
    price->SetText("MAX");
    // The shift is relative and this code runs again at every Initialize, so without the flag the
    // label would drift 15 units further each time.
    if (!_maxTextShifted) {
      engine::RectTransform& rect = price->GetRectTransform();
      rect.SetAnchoredPosition(rect.AnchoredPosition() + glm::vec2(kMaxTextShift, 0.0F));
      _maxTextShifted = true;
    }
  }
  if (engine::GameObject* icon = _moneyIcon.Get()) icon->SetActive(false);
}

void UpgradeButton::UpdateLevelText() {
  if (engine::Text* level = _levelTextField.Get()) level->SetText("LV. " + std::to_string(UpgradeLevel()));
}

}  // namespace CpiTemplate::Game::Scripts
