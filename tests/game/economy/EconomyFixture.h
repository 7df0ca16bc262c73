#pragma once
// A headless world with a temporary save, freshly registered player data, the
// economy controller and the upgrade panel built by UpgradePanelFactory.
// Records every LogUpgraded and IncomeUpgraded raised during a test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "TempDir.h"
#include "TestWorld.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/ObscuredStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/economy/EconomyController.h"
#include "game/economy/IncomeUpgradeButton.h"
#include "game/economy/LogCountUpgradeButton.h"
#include "game/economy/UpgradeController.h"
#include "game/economy/UpgradePanel.h"
#include "game/economy/UpgradePanelFactory.h"
#include "game/flow/models/PlayerData.h"
#include "game/flow/stats/PlayerStats.h"

namespace quendra::test {

class EconomyFixture : public testing::Test {
 protected:
  using PlayerData = ::Game::Scripts::Models::PlayerData;
  using UpgradeController = CpiTemplate::Game::Scripts::UpgradeController;
  using UpgradePanel = CpiTemplate::Game::Scripts::UpgradePanel;
  using UpgradePanelFactory = CpiTemplate::Game::Scripts::UpgradePanelFactory;
  using UpgradeButton = CpiTemplate::Game::Scripts::UpgradeButton;

  EconomyFixture() {
    auto opened = engine::KeyValueStore::Open(dir / "save.db");
    EXPECT_TRUE(opened) << opened.ErrorMessage();
    store.emplace(std::move(opened).Value());
    auto view = engine::ObscuredStore::Create(*store, "test-secret", "device");
    EXPECT_TRUE(view) << view.ErrorMessage();
    obscured.emplace(std::move(view).Value());
    Velmora::Plugins::VelStats::PlayerStats::UseStore(&*obscured);
    PlayerData::ResetRegistration();
    Velmora::Plugins::VelStats::PlayerStats::Initialize(&PlayerData::Stats());
    w.Scene().CreateGameObject("Economy").AddComponent<CpiTemplate::Game::Scripts::EconomyController>();
    _logToken = UpgradeController::LogUpgraded.Subscribe([this](int level) { logUpgrades.push_back(level); });
    _incomeToken = UpgradeController::IncomeUpgraded.Subscribe([this] { ++incomeUpgrades; });
  }

  ~EconomyFixture() override {
    UpgradeController::LogUpgraded.Unsubscribe(_logToken);
    UpgradeController::IncomeUpgraded.Unsubscribe(_incomeToken);
    w.Scene().Clear();
    Velmora::Plugins::VelStats::PlayerStats::UseStore(nullptr);
  }

  /// Builds the panel (its buttons start hidden) with the given coins and saved levels (0 keeps a level).
  void Build(int coins, int logLevel = 0, int incomeLevel = 0) {
    data.SetCurrencyAmount(coins);
    if (logLevel != 0) data.SetLogUpgradeLevel(logLevel);
    if (incomeLevel != 0) data.SetIncomeUpgradeLevel(incomeLevel);
    panel = UpgradePanelFactory::Create(w.Scene());
  }
  /// Builds the panel and shows the buttons, as a level from the second on does.
  void BuildShown(int coins, int logLevel = 0, int incomeLevel = 0) {
    Build(coins, logLevel, incomeLevel);
    UpgradePanel::Toggle(true);
  }

  UpgradeButton& LogButton() { return Need<UpgradeButton>(panel.LogButton, "log button"); }
  UpgradeButton& IncomeButton() { return Need<UpgradeButton>(panel.IncomeButton, "income button"); }
  /// The object p points to; a missing one ends the test program (the fixture built it, so it is a bug).
  template <class T>
  static T& Need(T* p, const char* what) {
    if (p == nullptr) {
      ADD_FAILURE() << "missing " << what;
      std::abort();
    }
    return *p;
  }
  static engine::GameObject& Child(const UpgradeButton& b, const char* name) {
    engine::GameObject* found = nullptr;
    for (const engine::Transform* child : b.GetTransform().Children()) {
      if (child->GetGameObject().Name() == name) found = &child->GetGameObject();
    }
    return Need(found, name);
  }
  static engine::Button& Control(const UpgradeButton& b) { return Need(b.GetComponent<engine::Button>(), "button"); }
  static engine::Image& Background(const UpgradeButton& b) { return Need(b.GetComponent<engine::Image>(), "image"); }
  static engine::Text& Price(const UpgradeButton& b) {
    return Need(Child(b, "Price").GetComponent<engine::Text>(), "price label");
  }
  static engine::Text& Level(const UpgradeButton& b) {
    return Need(Child(b, "Level").GetComponent<engine::Text>(), "level label");
  }
  static engine::GameObject& CoinIcon(const UpgradeButton& b) { return Child(b, "CoinIcon"); }
  /// Clicks the control from code (nothing happens while it is off).
  static void Click(const UpgradeButton& b) { Control(b).Click(); }

  TempDir dir;
  TestWorld w;
  std::optional<engine::KeyValueStore> store;
  std::optional<engine::ObscuredStore> obscured;
  PlayerData& data = PlayerData::Instance();
  UpgradePanelFactory::Objects panel;
  std::vector<int> logUpgrades;
  int incomeUpgrades = 0;

 private:
  engine::EventToken _logToken;
  engine::EventToken _incomeToken;
};

}  // namespace quendra::test
