// Touch input as the raycast catcher delivers it: the density-relative drag
// threshold, the direction conventions, and input switched off and on.

#include <gtest/gtest.h>

#include "RunnerFixture.h"
#include "engine/camera/Camera.h"
#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"

namespace {

using namespace CpiTemplate::Game::Scripts;
using quendra::test::RunnerEvents;
using quendra::test::RunnerFixture;

class InputTest : public testing::Test, protected RunnerFixture {
 protected:
  InputTest() {
    world.World().GetApplication().SetScreenDpi(400.0F);
    world.Step();
  }
  InputController& Input() { return *refs.Input; }

  /// Down at from, begin-drag and drag at to, then a few frames for the waiting routine.
  void DragFromTo(glm::vec2 from, glm::vec2 to) {
    // Pointer takes the current position first and the press position second. The callbacks come
    // in the order of a real touch: down, begin-drag, drag.
    Press(from);
    auto e = Pointer(to, from);
    Input().OnBeginDrag(e);
    Input().OnDrag(e);
    world.Frames(3);
  }
  // Moves a finger that is already down: no press and no begin-drag, so it can continue a drag
  // started earlier.
  void DragTo(glm::vec2 from, glm::vec2 to) {
    auto e = Pointer(to, from);
    Input().OnDrag(e);
  }
  void EndDragAndRelease(glm::vec2 from, glm::vec2 at) {
    auto e = Pointer(at, from);
    Input().OnEndDrag(e);
    Input().OnPointerUp(e);
  }

  const glm::vec2 press{300.0F, 500.0F};
};

TEST_F(InputTest, AtFourHundredDpiAJoystickDragNeedsMoreThanTwoPixels) {
  struct Case {
    glm::vec2 move;
    bool drags;
  };
  // The limit is strict: exactly 2 pixels does not drag, 2.1 does. The diagonal (1.4, 1.4) is
  // about 1.98 long and stays below it.
  const Case cases[] = {
      {{1.0F, 0.0F}, false}, {{2.0F, 0.0F}, false}, {{0.0F, -2.0F}, false}, {{1.4F, 1.4F}, false},
      {{2.1F, 0.0F}, true},  {{0.0F, 3.0F}, true},  {{-5.0F, 4.0F}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.move.x << ", " << c.move.y);
    RunnerEvents events;
    DragFromTo(press, press + c.move);
    if (c.drags) {
      // Dragging and DragInProgress come straight from OnDrag, while DragBegin follows from the
      // waiting routine on a later frame, hence last. It carries the press position, not the place
      // the finger moved to.
      EXPECT_EQ(events.Only({"DragBegin", "Dragging", "DragInProgress"}),
                (std::vector<std::string>{"Dragging", "DragInProgress", "DragBegin 300 500 0"}));
    } else {
      EXPECT_TRUE(events.Only({"DragBegin", "Dragging", "DragInProgress"}).empty());
    }
    // Each case has to end its drag and lift the finger, or the next press would begin in the
    // middle of a gesture.
    EndDragAndRelease(press, press + c.move);
    world.Step();
  }
}

TEST_F(InputTest, ReleasingBeforeTheThresholdNeverAnnouncesTheDrag) {
  RunnerEvents events;
  DragFromTo(press, press + glm::vec2(1.0F, 1.0F));
  EndDragAndRelease(press, press + glm::vec2(1.0F, 1.0F));
  // Gives the waiting routine frames in which it could still announce the drag after the release;
  // it must have given up.
  world.Frames(3);
  EXPECT_EQ(events.Count("DragBegin"), 0);
  EXPECT_EQ(events.Only({"PointerDown", "PointerUp"}), (std::vector<std::string>{"PointerDown", "PointerUp"}));
}

TEST_F(InputTest, ScreenSpaceDragsFlowFromTheFirstCallback) {
  Input()._inputType = InputType::ScreenSpace;
  RunnerEvents events;
  Press(press);
  // Half a pixel is far below the joystick threshold, yet the events arrive without a single frame
  // being stepped.
  auto e = Pointer(press + glm::vec2(0.5F, 0.0F), press);
  Input().OnBeginDrag(e);
  Input().OnDrag(e);
  EXPECT_EQ(events.Only({"Dragging", "DragInProgress"}), (std::vector<std::string>{"Dragging", "DragInProgress"}));
  const auto& app = world.World().GetApplication();
  const glm::vec2 half(static_cast<float>(app.ScreenWidth()) * 0.5F, static_cast<float>(app.ScreenHeight()) * 0.5F);
  // In this mode the direction is measured from the screen centre to the finger; the press
  // position plays no part.
  const glm::vec2 expected = press + glm::vec2(0.5F, 0.0F) - half;
  EXPECT_NEAR(events.LastDirection.x, expected.x, 1e-4F);
  EXPECT_NEAR(events.LastDirection.y, expected.y, 1e-4F);
  EXPECT_EQ(events.LastDirection.z, 0.0F);
}

// Switching input off silences PointerDown and PointerUp, but IsPressed and its change event keep
// following the finger, so the state is right when input comes back.
TEST_F(InputTest, WhileOffAPressIsStillTrackedButNotAnnounced) {
  Input().Toggle(false);
  RunnerEvents events;
  Press(press);
  EXPECT_TRUE(InputController::IsPressed);
  EXPECT_EQ(events.Only({"Pressed", "PointerDown"}), (std::vector<std::string>{"Pressed true"}));
  Release(press);
  EXPECT_FALSE(InputController::IsPressed);
  EXPECT_EQ(events.Only({"Pressed", "PointerDown", "PointerUp"}),
            (std::vector<std::string>{"Pressed true", "Pressed false"}));
}

TEST_F(InputTest, ADragStartedWhileOffIsAnnouncedOnTheFirstDragAfterSwitchingOn) {
  Input().Toggle(false);
  RunnerEvents events;
  DragFromTo(press, press + glm::vec2(6.0F, 0.0F));
  EXPECT_TRUE(events.Only({"DragBegin", "Dragging", "DragInProgress"}).empty());

  Input().Toggle(true);
  world.Step();
  EXPECT_EQ(events.Count("DragBegin"), 0) << "nothing until the finger moves again";
  // This move announces the drag, still with the original press position, and DragBegin now
  // precedes Dragging. The second move adds only another Dragging, so the drag is announced once.
  DragTo(press, press + glm::vec2(8.0F, 0.0F));
  DragTo(press, press + glm::vec2(9.0F, 0.0F));
  world.Frames(3);
  EXPECT_EQ(events.Only({"DragBegin", "Dragging"}),
            (std::vector<std::string>{"DragBegin 300 500 0", "Dragging", "Dragging"}));
}

TEST_F(InputTest, DragDirectionsTurnWithTheCameraYaw) {
  // Pitched like the follow camera and yawed 90°: only the yaw turns the drag.
  engine::Transform& camera = refs.MainCamera->GetTransform();
  // The pitch of 22° is there to be ignored; a direction that followed it would tilt out of the
  // ground plane and miss the expected vector.
  const glm::quat view = engine::math::Euler(22.0F, 90.0F, 0.0F);
  const glm::quat yaw = engine::math::Euler(0.0F, 90.0F, 0.0F);
  struct Case {
    glm::vec2 move;
    glm::vec3 expected;
  };
  const Case cases[] = {
      {{10.0F, 0.0F}, yaw * glm::vec3(1.0F, 0.0F, 0.0F)},
      {{0.0F, 10.0F}, yaw * glm::vec3(0.0F, 0.0F, 1.0F)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.move.x << ", " << c.move.y);
    RunnerEvents events;
    camera.SetRotation(view);
    DragFromTo(press, press + c.move);
    ASSERT_EQ(events.Count("DragInProgress"), 1);
    // Normalized because only the heading is compared, not the length of the drag.
    const glm::vec3 w = glm::normalize(events.LastWorldDirection);
    EXPECT_NEAR(glm::distance(w, c.expected), 0.0F, 1e-4F);
    EndDragAndRelease(press, press + c.move);
  }
  // Screen right is the camera's right, not world x.
  EXPECT_NEAR(glm::distance(cases[0].expected, view * glm::vec3(1.0F, 0.0F, 0.0F)), 0.0F, 1e-4F);
  // Guards against a test that proves nothing: a yaw of 90° puts the two directions √2 apart, so
  // an unturned drag could not pass.
  EXPECT_GT(glm::distance(cases[0].expected, glm::vec3(1.0F, 0.0F, 0.0F)), 1.0F);
}

TEST_F(InputTest, ATouchAnywhereOnTheScreenReachesTheControllerThroughTheCatcher) {
  engine::Input& input = *world.World().GetSystem<engine::Input>();
  RunnerEvents events;
  // Goes through the engine's input system, where the other tests call the controller directly.
  // Touch and release get a step each so that they arrive in separate frames.
  input.InjectTouch(0, engine::TouchPhase::Began, {40.0F, 900.0F});
  world.Step();
  input.InjectTouch(0, engine::TouchPhase::Ended, {40.0F, 900.0F});
  world.Step();
  EXPECT_EQ(events.Only({"Pressed", "PointerDown", "PointerUp"}),
            (std::vector<std::string>{"PointerDown", "Pressed true", "PointerUp", "Pressed false"}));
}

}  // namespace
