/*
 * Checks which key presses and finger gestures toggle the debug panel, and how the open panel cuts
 * the game off from input. The two toggle tests need no world: one asks about single key events,
 * the other feeds a series of finger events to one toggle object that remembers which fingers are
 * down. The last test puts a panel over an input system and an overlay, and steps the world after
 * injecting events so that the input state can be read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "DebugTestSave.h"
#include "engine/debugui/DebugOverlay.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "game/debug/DebugOptions.h"
#include "game/debug/DebugOptionsPanel.h"
#include "game/debug/DebugPanelToggle.h"

namespace {

using CpiTemplate::Game::Scripts::DebugOptions;
using CpiTemplate::Game::Scripts::DebugOptionsPanel;
using CpiTemplate::Game::Scripts::DebugPanelToggle;
using engine::KeyCode;

TEST(DebugPanelToggle, F12AndTheBackQuoteToggleOnPressOnly) {
  EXPECT_TRUE(DebugPanelToggle::IsToggleKey(static_cast<int>(KeyCode::F12), true));
  EXPECT_TRUE(DebugPanelToggle::IsToggleKey(static_cast<int>(KeyCode::BackQuote), true));
  EXPECT_FALSE(DebugPanelToggle::IsToggleKey(static_cast<int>(KeyCode::F12), false));
  EXPECT_FALSE(DebugPanelToggle::IsToggleKey(static_cast<int>(KeyCode::F11), true));
  EXPECT_FALSE(DebugPanelToggle::IsToggleKey(static_cast<int>(KeyCode::Space), true));
}

// What counts is the number of fingers down at the same moment, not the number of presses. Fingers
// 5, 6 and 7 make three presses, but 6 is lifted before 7 lands, so only two are down and nothing
// toggles until finger 8 arrives.
TEST(DebugPanelToggle, AThreeFingerTapTogglesOnceUntilEveryFingerIsLifted) {
  struct Step {
    int finger;
    bool down;
    bool toggles;
  };
  const std::vector<Step> steps{
      {0, true, false}, {1, true, false}, {2, true, true},   // the third finger down: a tap
      {3, true, false},                                      // a fourth finger is the same gesture
      {2, false, false}, {2, true, false},                   // fingers still down: not re-armed
      {0, false, false}, {1, false, false}, {2, false, false}, {3, false, false},
      {5, true, false}, {6, true, false}, {6, false, false}, {7, true, false},  // two down, then two again
      {8, true, true},                                       // three at once after all were lifted
  };
  DebugPanelToggle toggle;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    EXPECT_EQ(toggle.OnFinger(steps[i].finger, steps[i].down), steps[i].toggles);
  }
}

// Headless (no window, no renderer): the panel still builds its frame, so the whole layout runs.
TEST_F(DebugTestSave, WhileThePanelIsOpenTheGameHearsNoInputAndHearsItAgainOnceClosed) {
  auto& input = w.World().AddSystem<engine::Input>();
  auto& overlay = w.World().AddSystem<engine::DebugOverlay>(nullptr, nullptr);
  DebugOptionsPanel panel(DebugOptions::Current(), overlay, &input, nullptr);

  // The button goes down before the panel opens, so that there is a held button for the opening to
  // release.
  input.InjectMouseButton(0, true, {10, 10});
  w.Step();
  ASSERT_TRUE(input.GetMouseButton(0));

  panel.SetOpen(true);
  EXPECT_TRUE(overlay.Shown());
  w.Step();
  EXPECT_TRUE(input.GetMouseButtonUp(0)) << "what was held is let go as the panel opens";
  input.InjectMouseButton(0, true, {10, 10});
  input.InjectKey(KeyCode::Space, true);
  w.Frames(3);
  EXPECT_FALSE(input.GetMouseButton(0));
  EXPECT_FALSE(input.GetKey(KeyCode::Space));

  panel.SetOpen(false);
  EXPECT_FALSE(overlay.Shown());
  // The press made while the panel was open was never lifted. Seeing a new button-down here shows
  // that it was not kept as held, which would have hidden this press.
  input.InjectMouseButton(0, true, {10, 10});
  w.Step();
  EXPECT_TRUE(input.GetMouseButtonDown(0));
}

}  // namespace
