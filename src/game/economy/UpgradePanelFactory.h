#pragma once
// Builds the upgrade panel in code: a full-screen panel object with the
// UpgradeController and the UpgradePanel, and two upgrade buttons near the
// bottom of the portrait screen, each with a title, a "LV. " label, a coin
// icon and a price label.
//
// The objects are assembled while the panel is inactive and activated last,
// so the controller and the panel wake with every reference in place (the
// panel then hides the buttons until UpgradePanel::Toggle(true)). The scene
// owns everything built; destroy Objects::Root to remove the panel.

#include "engine/core/Scene.h"
#include "game/economy/UpgradePanelLayout.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace CpiTemplate::Game::Scripts {

class IncomeUpgradeButton;
class LogCountUpgradeButton;
class UpgradeButton;
class UpgradeController;
class UpgradePanel;

class UpgradePanelFactory {
 public:
  /// What Create built; valid while Root exists.
  struct Objects {
    /// The canvas the panel sits on (the one given, or the one made).
    engine::GameObject* Canvas = nullptr;
    /// The panel object, holding the controller and the panel.
    engine::GameObject* Root = nullptr;
    UpgradeController* Controller = nullptr;
    UpgradePanel* Panel = nullptr;
    LogCountUpgradeButton* LogButton = nullptr;
    IncomeUpgradeButton* IncomeButton = nullptr;
  };

  /// Builds the panel under canvas, or under a new scaled root canvas when canvas is null.
  static Objects Create(engine::Scene& scene, engine::GameObject* canvas = nullptr,
                        const UpgradePanelLayout& layout = {});

 private:
  template <class Button>
  static Button& CreateButton(engine::Scene& scene, engine::GameObject& parent, const UpgradePanelLayout& layout,
                              const char* name, float centreX, glm::vec4 color, const std::string& title);
  static engine::Text& CreateLabel(engine::Scene& scene, engine::GameObject& parent, const char* name,
                                   glm::vec2 position, glm::vec2 size, float fontSize, bool bold);
};

}  // namespace CpiTemplate::Game::Scripts
