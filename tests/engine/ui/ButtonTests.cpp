/*
 * Drives a Button with simulated mouse and touch input and counts how often its click callback
 * runs. The fixture builds one 300 × 120 image with a button on it and subscribes a counter to
 * OnClick; the tests press, move and release at offsets from the screen centre, then compare the
 * counter, the selection state or the image's tint. The counter lives as long as the fixture, so a
 * test that runs several cases must zero it itself.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace {

using quendra::test::UiFixture;

class ButtonTest : public UiFixture {
 protected:
  ButtonTest() {
    image = &MakeImage("Button", nullptr, {0, 0}, {300, 120});
    button = &image->GetGameObject().AddComponent<engine::Button>();
    // The lambda holds the fixture's address, so the counter has to be a member and not a local of
    // the constructor.
    button->OnClick.Subscribe([this] { ++clicks; });
    w.Step();
  }
  engine::Image* image = nullptr;
  engine::Button* button = nullptr;
  int clicks = 0;
};

// The common case end to end: a button on a canvas, pressed and released with the mouse.
TEST_F(ButtonTest, ClickFiresOnceOnReleaseAndShowsThePressedLook) {
  MouseDown(Centre());
  EXPECT_EQ(clicks, 0) << "a button acts on release";
  EXPECT_EQ(button->CurrentState(), engine::SelectionState::Pressed);
  // The state is checked straight after the press but the tint only 0.2 s later, and by exact
  // equality, so any fade to the pressed colour must be over by then.
  w.Seconds(0.2F);
  EXPECT_EQ(image->Tint(), button->Colors().PressedColor);
  MouseUp(Centre());
  EXPECT_EQ(clicks, 1);
  w.Frames(10);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(button->CurrentState(), engine::SelectionState::Highlighted) << "the mouse still hovers it";
}

struct PressCase {
  const char* name;
  glm::vec2 press;    // offset from the screen centre
  glm::vec2 release;  // offset from the screen centre
  bool interactable;
  bool groupInteractable;
  bool touch;
  int expectedClicks;
};

TEST_F(ButtonTest, ClickNeedsPressAndReleaseInsideWhileInteractable) {
  auto& group = button->GetGameObject().AddComponent<engine::CanvasGroup>();
  // The button reaches 150 to each side and 60 up and down from the centre, so (100, 40) lies
  // inside while 400 across or 300 up lies outside.
  const PressCase cases[] = {
      {"inside, mouse", {0, 0}, {100, 40}, true, true, false, 1},
      {"inside, touch", {0, 0}, {-100, -40}, true, true, true, 1},
      {"released outside", {0, 0}, {400, 0}, true, true, false, 0},
      {"released outside, touch", {0, 0}, {0, 300}, true, true, true, 0},
      {"pressed outside, released inside", {400, 0}, {0, 0}, true, true, false, 0},
      {"not interactable", {0, 0}, {0, 0}, false, true, false, 0},
      {"group not interactable", {0, 0}, {0, 0}, true, false, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clicks = 0;
    // Both flags are written for every row because the button and the group outlive it; the false
    // from "not interactable" would otherwise carry over into the last row.
    button->SetInteractable(c.interactable);
    group.SetInteractable(c.groupInteractable);
    if (c.touch) {
      input.InjectTouch(0, engine::TouchPhase::Began, Centre(c.press));
      w.Step();
      input.InjectTouch(0, engine::TouchPhase::Moved, Centre(c.release));
      w.Step();
      input.InjectTouch(0, engine::TouchPhase::Ended, Centre(c.release));
      w.Step();
    } else {
      MouseDown(Centre(c.press));
      MouseTo(Centre(c.release));
      MouseUp(Centre(c.release));
    }
    EXPECT_EQ(clicks, c.expectedClicks);
  }
}

TEST_F(ButtonTest, ALabelOnTheButtonPassesTheClickUp) {
  auto& label =
      MakeRect("Label", &button->GetGameObject(), {0, 0}, {200, 60}).GetGameObject().AddComponent<engine::Text>();
  label.SetText("PLAY");
  Click(Centre());
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, DisabledButtonShowsTheDisabledTint) {
  button->SetInteractable(false);
  EXPECT_EQ(image->Tint(), button->Colors().DisabledColor);
  // Calling Click() directly goes round the pointer handling, so the button itself has to refuse
  // while it is not interactable.
  button->Click();
  EXPECT_EQ(clicks, 0);
}

}  // namespace
