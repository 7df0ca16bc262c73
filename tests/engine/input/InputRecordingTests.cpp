#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "TestWorld.h"
#include "engine/input/Input.h"

namespace {

using engine::Input;
using engine::InputEvent;
using engine::TouchPhase;
using quendra::test::TestWorld;

// What a frame's input looks like to the game: enough to tell two runs apart.
std::string Snapshot(const Input& input) {
  std::string s = fmt::format("m{}{}{} {},{}", input.GetMouseButton(0), input.GetMouseButtonDown(0),
                              input.GetMouseButtonUp(0), input.MousePosition().x, input.MousePosition().y);
  for (const auto& t : input.Touches()) {
    s += fmt::format(" t{}:{}@{},{}", t.FingerId, static_cast<int>(t.Phase), t.Position.x, t.Position.y);
  }
  return s + fmt::format(" k{}", input.GetKey(engine::KeyCode::Space));
}

// A live session with quick taps (press and release injected in one frame, so the release waits a frame),
// a second finger and a key; recorded, then played back into a fresh world.
TEST(InputRecording, PlaybackOfARecordingReachesTheSameStatesInTheSameFrames) {
  std::map<std::int64_t, std::vector<InputEvent>> recorded;
  std::vector<std::string> live;
  {
    TestWorld w;
    auto& input = w.World().AddSystem<Input>();
    input.SetMultiTouchEnabled(true);
    input.SetRecorder([&](const InputEvent& e) { recorded[w.Time().FrameCount()].push_back(e); });
    for (int frame = 0; frame < 12; ++frame) {
      if (frame == 1) {
        input.InjectMouseButton(0, true, {10, 20});
        input.InjectMouseButton(0, false, {11, 21});
        input.InjectMouseMove({12, 22});
      }
      if (frame == 3) {
        input.InjectTouch(4, TouchPhase::Began, {100, 200});
        input.InjectTouch(5, TouchPhase::Began, {110, 210});
        input.InjectTouch(4, TouchPhase::Ended, {101, 201});
      }
      if (frame == 6) input.InjectKey(engine::KeyCode::Space, true);
      if (frame == 8) input.InjectTouch(5, TouchPhase::Moved, {120, 220});
      if (frame == 9) input.InjectTouch(5, TouchPhase::Canceled, {120, 220});
      w.Step();
      live.push_back(Snapshot(input));
    }
  }
  std::size_t count = 0;
  for (const auto& [frame, events] : recorded) count += events.size();
  EXPECT_EQ(count, 9U) << "every injected event is recorded once, also those that waited a frame";

  TestWorld w;
  auto& input = w.World().AddSystem<Input>();
  input.SetMultiTouchEnabled(true);
  input.SetPlayback([&](std::vector<InputEvent>& out) {
    // Frame numbers are read before the frame counter moves on, as the recorder saw them.
    const auto it = recorded.find(w.Time().FrameCount());
    if (it != recorded.end()) out.insert(out.end(), it->second.begin(), it->second.end());
  });
  for (int frame = 0; frame < 12; ++frame) {
    if (frame == 2) input.InjectMouseButton(1, true, {5, 5});  // live input is ignored during playback
    w.Step();
    SCOPED_TRACE("frame " + std::to_string(frame));
    EXPECT_EQ(Snapshot(input), live[static_cast<std::size_t>(frame)]);
    EXPECT_FALSE(input.GetMouseButton(1));
  }
}

TEST(InputRecording, BlockingLiveInputReleasesWhatIsHeldAndDropsLaterInjections) {
  TestWorld w;
  auto& input = w.World().AddSystem<Input>();
  input.InjectMouseButton(0, true, {10, 20});
  input.InjectTouch(1, TouchPhase::Began, {30, 40});
  w.Step();
  ASSERT_TRUE(input.GetMouseButton(0));

  input.SetLiveInputBlocked(true);
  w.Step();
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Canceled);

  input.InjectMouseButton(0, true, {10, 20});
  input.InjectKey(engine::KeyCode::Space, true);
  w.Frames(2);
  EXPECT_FALSE(input.GetMouseButton(0));
  EXPECT_FALSE(input.GetKey(engine::KeyCode::Space));

  input.SetLiveInputBlocked(false);
  input.InjectMouseButton(0, true, {10, 20});
  w.Step();
  EXPECT_TRUE(input.GetMouseButtonDown(0));
}

}  // namespace
