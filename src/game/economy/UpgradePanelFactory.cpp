/*
 * Assembles a canvas if needed, an inactive root, two buttons and the components that drive them,
 * then switches the root on. Create works from the outside in, and CreateButton fills each button
 * with its background, control, labels and coin before wiring them to the upgrade component. Sizes
 * and offsets come from the layout, with a few fixed margins. The order matters: references are
 * set while the root is inactive, because activating it runs the panel's Awake.
 */
#include "game/economy/UpgradePanelFactory.h"

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ColorBlock.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/economy/IncomeUpgradeButton.h"
#include "game/economy/LogCountUpgradeButton.h"
#include "game/economy/UpgradeController.h"
#include "game/economy/UpgradePanel.h"

namespace CpiTemplate::Game::Scripts {
namespace {

// All four components are 1, alpha included, so as a tint it leaves the graphic's own colour
// unchanged.
constexpr glm::vec4 kWhite{1.0F};

std::shared_ptr<const engine::Sprite> LibrarySprite(engine::BuiltinSprite sprite) {
  engine::World* world = engine::World::TryCurrent();
  engine::UiSystem* ui = world != nullptr ? world->GetSystem<engine::UiSystem>() : nullptr;
  // Without the UI system (a headless run) images are plain colour.
  return ui != nullptr ? ui->Sprites().Get(sprite) : nullptr;
}

// Returns the rect rather than the object; callers reach the object through GetGameObject. Anchors
// and pivot keep their defaults here, so a caller that changes them has to set the position again.
engine::RectTransform& CreateRect(engine::Scene& scene, engine::GameObject& parent, const char* name,
                                  glm::vec2 position, glm::vec2 size) {
  engine::GameObject& obj = scene.CreateGameObject(name, &parent.GetTransform());
  engine::RectTransform& rect = obj.AddComponent<engine::RectTransform>();
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition(position);
  return rect;
}

}  // namespace

UpgradePanelFactory::Objects UpgradePanelFactory::Create(engine::Scene& scene, engine::GameObject* canvas,
                                                         const UpgradePanelLayout& layout) {
  Objects built;
  if (canvas == nullptr) {
    canvas = &scene.CreateGameObject("UpgradeCanvas");
    canvas->AddComponent<engine::Canvas>().SetSortingOrder(layout.SortingOrder);
    canvas->AddComponent<engine::CanvasScaler>();
  }
  built.Canvas = canvas;

  engine::GameObject& root = scene.CreateGameObject("UpgradePanel", &canvas->GetTransform());
  // Inactive while it is assembled: nothing wakes before its references are set.
  root.SetActive(false);
  root.AddComponent<engine::RectTransform>().StretchToParent();

  // Half the distance between the two button centres. With a width of 440 and a gap of 60 it is
  // 250, so the centres lie at -250 and 250 and the inner edges at -30 and 30.
  const float offset = (layout.ButtonSize.x + layout.ButtonGap) * 0.5F;
  auto& logButton = CreateButton<LogCountUpgradeButton>(scene, root, layout, "LogCountUpgradeButton", -offset,
                                                        layout.LogButtonColor, layout.LogTitle);
  auto& incomeButton = CreateButton<IncomeUpgradeButton>(scene, root, layout, "IncomeUpgradeButton", offset,
                                                         layout.IncomeButtonColor, layout.IncomeTitle);

  // The controller before the panel: the panel's creation hides the controller's buttons.
  auto& controller = root.AddComponent<UpgradeController>();
  controller.SetButtons(&logButton, &incomeButton);
  auto& panel = root.AddComponent<UpgradePanel>();
  // Held UpgradePanel::Toggle requests run inside this call, so the buttons may already be shown
  // when Create returns.
  root.SetActive(true);

  built.Root = &root;
  built.Controller = &controller;
  built.Panel = &panel;
  built.LogButton = &logButton;
  built.IncomeButton = &incomeButton;
  return built;
}

// Button is the game's upgrade component here, while engine::Button is the clickable control it
// uses. Both end up on the same object.
template <class Button>
Button& UpgradePanelFactory::CreateButton(engine::Scene& scene, engine::GameObject& parent,
                                          const UpgradePanelLayout& layout, const char* name, float centreX,
                                          glm::vec4 color, const std::string& title) {
  engine::RectTransform& rect = CreateRect(scene, parent, name, {centreX, layout.BottomMargin}, layout.ButtonSize);
  // Anchors and pivot both sit at the bottom centre, so y measures from the parent's lower edge to
  // the button's. With a margin of 300 and a height of 250 the button spans 300 to 550.
  rect.SetAnchors({0.5F, 0.0F}, {0.5F, 0.0F});
  rect.SetPivot({0.5F, 0.0F});
  // An anchored position is relative to the anchors and pivot, so it is written again now that
  // both are final.
  rect.SetAnchoredPosition({centreX, layout.BottomMargin});
  engine::GameObject& obj = rect.GetGameObject();

  auto& background = obj.AddComponent<engine::Image>();
  background.SetSprite(LibrarySprite(engine::BuiltinSprite::RoundedPanel));
  // Slicing needs a border to keep the corners unstretched. A missing sprite, as in a headless
  // run, falls back to Simple.
  background.SetType(background.GetSprite() != nullptr && background.GetSprite()->HasBorder()
                         ? engine::ImageType::Sliced
                         : engine::ImageType::Simple);
  background.SetColor(color);

  auto& control = obj.AddComponent<engine::Button>();
  control.SetTargetGraphic(&background);
  // The upgrade button draws its own off state (background alpha, grey price);
  // the control's disabled tint would dim it a second time.
  engine::ColorBlock colors = control.Colors();
  colors.DisabledColor = kWhite;
  control.SetColors(colors);

  // Vertical offsets follow the button height: at 250 the title sits at 85, the level at 25 and
  // the price row at -60.
  const glm::vec2 size = layout.ButtonSize;
  engine::Text& titleText = CreateLabel(scene, obj, "Title", {0.0F, size.y * 0.34F}, {size.x - 40.0F, 64.0F},
                                        layout.TitleFontSize, true);
  titleText.SetText(title);
  engine::Text& levelText = CreateLabel(scene, obj, "Level", {0.0F, size.y * 0.1F}, {size.x - 40.0F, 52.0F},
                                        layout.LevelFontSize, false);
  // Moved right by half a coin to leave room for the icon. With the default sizes the label is 296
  // wide around x = 32, so it runs from -116 to 180.
  engine::Text& priceText = CreateLabel(scene, obj, "Price", {layout.CoinSize * 0.5F, -size.y * 0.24F},
                                        {size.x - layout.CoinSize - 80.0F, 72.0F}, layout.PriceFontSize, true);

  // The coin's centre is -220 + 40 + 32 = -148, so it covers -180 to -116 and ends where the price
  // label begins. Change the 40 margin together with the 80 in the price width.
  engine::RectTransform& coinRect =
      CreateRect(scene, obj, "CoinIcon", {-size.x * 0.5F + 40.0F + layout.CoinSize * 0.5F, -size.y * 0.24F},
                 {layout.CoinSize, layout.CoinSize});
  auto& coin = coinRect.GetGameObject().AddComponent<engine::Image>();
  coin.SetSprite(LibrarySprite(engine::BuiltinSprite::Coin));
  coin.SetPreserveAspect(true);
  coin.SetRaycastTarget(false);

  auto& button = obj.AddComponent<Button>();
  button.SetReferences(&control, &priceText, &levelText, &coinRect.GetGameObject());
  return button;
}

engine::Text& UpgradePanelFactory::CreateLabel(engine::Scene& scene, engine::GameObject& parent, const char* name,
                                               glm::vec2 position, glm::vec2 size, float fontSize, bool bold) {
  engine::Text& text = CreateRect(scene, parent, name, position, size).GetGameObject().AddComponent<engine::Text>();
  text.SetFontSize(fontSize);
  text.SetStyle(bold ? engine::FontStyle::Bold : engine::FontStyle::Normal);
  text.SetAlignment(engine::TextAnchor::MiddleCenter);
  // A text wider than its rect runs past the edges on one line instead of wrapping.
  text.SetHorizontalOverflow(engine::HorizontalWrapMode::Overflow);
  text.SetColor(kWhite);
  // Labels never take the pointer from the button under them.
  text.SetRaycastTarget(false);
  return text;
}

}  // namespace CpiTemplate::Game::Scripts
