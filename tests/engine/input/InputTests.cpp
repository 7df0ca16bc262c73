/*
 * Checks that injected input events become per-frame state. Each test queues events through the
 * Inject calls, advances the world with Step or Frames, and then queries the Input system; the
 * queries don't change until a frame has run. The tests also fix how events that arrive together
 * are spread over frames, so that game code polling once a frame doesn't miss a short press or
 * tap.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/input/Input.h"

namespace {

using engine::Input;
using engine::KeyCode;
using engine::TouchPhase;
using quendra::test::TestWorld;

struct InputFixture : testing::Test {
  // The world must exist before the system is added to it. Members are initialized in declaration
  // order, so w has to stay declared above input, which refers to the system added to that world.
  InputFixture() : input(w.World().AddSystem<Input>()) {}
  TestWorld w;
  Input& input;
};

// Each kind of button-like input: inject a press, then a release, and read the three queries.
struct ButtonCase {
  const char* name;
  std::function<void(Input&, bool down)> inject;
  std::function<bool(const Input&)> held;
  std::function<bool(const Input&)> down;
  std::function<bool(const Input&)> up;
};

TEST_F(InputFixture, DownAndUpAreTrueForExactlyOneFrame) {
  const std::vector<ButtonCase> cases{
      {"left mouse button",
       [](Input& i, bool d) {
         i.InjectMouseButton(0, d, {10, 20});
       },
       [](const Input& i) { return i.GetMouseButton(0); }, [](const Input& i) { return i.GetMouseButtonDown(0); },
       [](const Input& i) { return i.GetMouseButtonUp(0); }},
      {"right mouse button",
       [](Input& i, bool d) {
         i.InjectMouseButton(1, d, {10, 20});
       },
       [](const Input& i) { return i.GetMouseButton(1); }, [](const Input& i) { return i.GetMouseButtonDown(1); },
       [](const Input& i) { return i.GetMouseButtonUp(1); }},
      {"key K", [](Input& i, bool d) { i.InjectKey(KeyCode::K, d); },
       [](const Input& i) { return i.GetKey(KeyCode::K); }, [](const Input& i) { return i.GetKeyDown(KeyCode::K); },
       [](const Input& i) { return i.GetKeyUp(KeyCode::K); }},
      {"key F12", [](Input& i, bool d) { i.InjectKey(KeyCode::F12, d); },
       [](const Input& i) { return i.GetKey(KeyCode::F12); }, [](const Input& i) { return i.GetKeyDown(KeyCode::F12); },
       [](const Input& i) { return i.GetKeyUp(KeyCode::F12); }},
  };
  // The cases share one Input, so each must end with its button released and its up state expired
  // before the next begins.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.inject(input, true);
    EXPECT_FALSE(c.held(input)) << "nothing applies before the next frame";
    w.Step();
    EXPECT_TRUE(c.held(input));
    EXPECT_TRUE(c.down(input));
    EXPECT_FALSE(c.up(input));
    // A frame without new events keeps the button held but ends its down state.
    w.Step();
    EXPECT_TRUE(c.held(input));
    EXPECT_FALSE(c.down(input)) << "down lasts one frame";
    c.inject(input, false);
    w.Step();
    EXPECT_FALSE(c.held(input));
    EXPECT_TRUE(c.up(input));
    w.Step();
    EXPECT_FALSE(c.up(input)) << "up lasts one frame";
  }
}

TEST_F(InputFixture, APressAndReleaseInOneFrameAreSeenInTwoFrames) {
  input.InjectMouseButton(0, true, {5, 5});
  input.InjectMouseButton(0, false, {7, 5});
  input.InjectKey(KeyCode::Space, true);
  input.InjectKey(KeyCode::Space, false);
  // If both events of a button applied in one frame, it would end up released and a held query
  // would miss the press. The release is therefore held back for the second Step.
  w.Step();
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_TRUE(input.GetMouseButton(0));
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Space));
  EXPECT_EQ(input.MousePosition(), glm::vec2(5, 5)) << "the release and what follows wait for the next frame";
  w.Step();
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  EXPECT_TRUE(input.GetKeyUp(KeyCode::Space));
  EXPECT_EQ(input.MousePosition(), glm::vec2(7, 5));
}

TEST_F(InputFixture, TouchGoesThroughItsPhasesWithDeltas) {
  input.InjectTouch(3, TouchPhase::Began, {100, 200});
  w.Step();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).FingerId, 3);
  EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Began);

  input.InjectTouch(3, TouchPhase::Moved, {104, 200});
  input.InjectTouch(3, TouchPhase::Moved, {110, 203});
  w.Step();
  EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Moved);
  // The delta runs from the position of the previous frame, not from the last event: (110, 203) -
  // (100, 200) = (10, 3).
  EXPECT_EQ(input.GetTouch(0).DeltaPosition, glm::vec2(10, 3)) << "moves within a frame add up";
  EXPECT_EQ(input.GetTouch(0).Position, glm::vec2(110, 203));

  // With no event for a finger that is still down, the touch stays listed but becomes Stationary
  // with a zero delta.
  w.Step();
  EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Stationary);
  EXPECT_EQ(input.GetTouch(0).DeltaPosition, glm::vec2(0, 0));

  input.InjectTouch(3, TouchPhase::Ended, {110, 203});
  w.Step();
  ASSERT_EQ(input.TouchCount(), 1) << "an ended touch is reported for its last frame";
  EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Ended);
  w.Step();
  EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(InputFixture, AQuickTapStillShowsItsBeganPhase) {
  input.InjectTouch(0, TouchPhase::Began, {50, 50});
  input.InjectTouch(0, TouchPhase::Ended, {50, 50});
  std::vector<TouchPhase> phases;
  // The third frame must add nothing: Began shows in the first, Ended in the second, and then the
  // touch is gone.
  for (int i = 0; i < 3; ++i) {
    w.Step();
    for (const auto& t : input.Touches()) phases.push_back(t.Phase);
  }
  EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended}));
}

TEST_F(InputFixture, SecondFingerIsIgnoredUnlessMultiTouchIsEnabled) {
  input.InjectTouch(0, TouchPhase::Began, {10, 10});
  input.InjectTouch(1, TouchPhase::Began, {90, 90});
  w.Step();
  EXPECT_EQ(input.TouchCount(), 1);
  // The ignored finger still sends its Ended event, which must not disturb the tracked touch or
  // create a new one.
  input.InjectTouch(1, TouchPhase::Ended, {90, 90});
  input.InjectTouch(0, TouchPhase::Ended, {10, 10});
  // One frame reports the Ended phase and the next removes the touch.
  w.Frames(2);
  EXPECT_EQ(input.TouchCount(), 0);

  input.SetMultiTouchEnabled(true);
  input.InjectTouch(0, TouchPhase::Began, {10, 10});
  input.InjectTouch(1, TouchPhase::Began, {90, 90});
  w.Step();
  ASSERT_EQ(input.TouchCount(), 2);
  EXPECT_EQ(input.GetTouch(1).FingerId, 1);
}

TEST_F(InputFixture, ReleaseAllLetsGoOfEverythingHeld) {
  input.InjectMouseButton(0, true, {1, 1});
  input.InjectKey(KeyCode::LeftShift, true);
  input.InjectTouch(2, TouchPhase::Began, {3, 3});
  w.Step();
  // Held buttons and keys get a normal up frame, but the touch ends as Canceled, so game code can
  // tell it from a finger that was lifted.
  input.InjectReleaseAll();
  w.Step();
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  EXPECT_TRUE(input.GetKeyUp(KeyCode::LeftShift));
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Canceled);
  EXPECT_FALSE(input.AnyKey());
}

TEST_F(InputFixture, OutOfRangeQueriesAreFalseAndLogged) {
  input.InjectMouseButton(7, true, {0, 0});
  w.Step();
  EXPECT_FALSE(input.GetMouseButton(7));
  EXPECT_TRUE(w.Log().Contains(engine::LogChannel::Warning, "mouse button 7"));
  // No touch is active, so even index 0 is out of range. The call still returns a touch, with
  // finger id 0, and logs an error.
  EXPECT_EQ(input.GetTouch(0).FingerId, 0);
  EXPECT_TRUE(w.Log().Contains(engine::LogChannel::Error, "GetTouch(0)"));
}

}  // namespace
