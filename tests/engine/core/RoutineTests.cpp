/*
 * Covers the coroutine runner: when each kind of wait resumes, how nesting, stopping and
 * exceptions end a routine, and how a routine names the function it came from. Start runs a
 * routine up to its first yield at once, and later parts run inside World steps, so the tests
 * start a routine, step frames and compare a log or counter. The identity tests at the end start
 * nothing and only read what a Routine object reports about itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/core/Routine.h"

namespace {

using quendra::test::TestWorld;

// The log is held by reference across the suspension, so it must outlive the routine. The wait and
// name are taken by value and live in the coroutine frame, which lets callers pass temporaries.
engine::Routine YieldOnce(std::vector<std::string>& log, engine::YieldInstruction wait, std::string name) {
  log.push_back(name + ":begin");
  co_yield std::move(wait);
  log.push_back(name + ":end");
}

// make builds a fresh wait for each case, since YieldOnce moves its wait away when it yields.
struct WaitCase {
  const char* name;
  std::function<engine::YieldInstruction()> make;
  float timeScale;
  int framesToResume;  // 60 fps frames after the start frame; -1 = not within 200 frames
};

// Frame counts come from 1/60 s steps: 0.5 s takes 30 frames, or 60 at half speed, while a
// real-time wait ignores the time scale. The fixed-step case resumes in the next frame because two
// steps accumulate about 0.033 s, passing the 0.02 s fixed interval. At time scale 0 neither
// scaled nor fixed time advances.
TEST(Routine, EveryWaitKindResumesWhenItsWaitIsOver) {
  const WaitCase cases[] = {
      {"next frame", [] { return engine::WaitForNextFrame{}; }, 1.0F, 1},
      {"scaled 0.5 s", [] { return engine::WaitForSeconds{0.5F}; }, 1.0F, 30},
      {"scaled 0.5 s at half speed", [] { return engine::WaitForSeconds{0.5F}; }, 0.5F, 60},
      {"scaled wait frozen at time scale 0", [] { return engine::WaitForSeconds{0.1F}; }, 0.0F, -1},
      {"real 0.5 s at time scale 0", [] { return engine::WaitForSecondsRealtime{0.5F}; }, 0.0F, 30},
      {"end of frame", [] { return engine::WaitForEndOfFrame{}; }, 1.0F, 0},
      {"fixed step", [] { return engine::WaitForFixedUpdate{}; }, 1.0F, 1},
      {"fixed step frozen at time scale 0", [] { return engine::WaitForFixedUpdate{}; }, 0.0F, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    w.Time().SetTimeScale(c.timeScale);
    w.Step();  // frame 1: the start frame; 1/60 s < 0.02 s so no fixed step has run yet
    std::vector<std::string> log;
    w.World().GetRoutines().Start(YieldOnce(log, c.make(), "r"));
    ASSERT_EQ(log, (std::vector<std::string>{"r:begin"})) << "the first step runs at once";
    // The routine was started between frames, so the end of frame it waits for is that of the next
    // step.
    if (c.framesToResume == 0) {
      w.Step();
      EXPECT_EQ(log.size(), 2U);
      continue;
    }
    int frames = 0;
    // The cap ends the loop for waits that are frozen and would otherwise never finish.
    while (log.size() < 2 && frames < 200) {
      w.Step();
      ++frames;
    }
    if (c.framesToResume < 0) {
      EXPECT_EQ(log.size(), 1U);
    } else {
      EXPECT_EQ(frames, c.framesToResume);
    }
  }
}

TEST(Routine, WaitForEndOfFrameResumesInTheSameFrame) {
  std::vector<std::string> log;
  TestWorld w;
  // Starting from Update puts the routine inside a running frame: LateUpdate follows, then the
  // routine resumes before the same step returns. The done flag keeps later updates from starting
  // another.
  struct Starter : engine::Component {
    std::vector<std::string>* log = nullptr;
    bool done = false;
    void Update() override {
      if (done) return;
      done = true;
      engine::World::Current().GetRoutines().Start(YieldOnce(*log, engine::WaitForEndOfFrame{}, "eof"));
    }
    void LateUpdate() override { log->push_back("late"); }
  };
  w.Scene().CreateGameObject("S").AddComponent<Starter>().log = &log;
  w.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"eof:begin", "late", "eof:end"}));
}

// The predicate owns a shared pointer and a string too long for the usual small-string buffer, so
// a wait destroyed twice or leaked while being moved would corrupt the heap or leave the use count
// wrong.
engine::Routine WaitOnSharedState(std::shared_ptr<int> state) {
  engine::WaitUntil wait{[state, text = std::string(64, 'x')] { return *state > 0 && !text.empty(); }};
  co_yield std::move(wait);
  ++*state;
}

TEST(Routine, PredicateOwningHeapStateIsReleasedOnce) {
  TestWorld w;
  auto state = std::make_shared<int>(0);
  w.World().GetRoutines().Start(WaitOnSharedState(state));
  w.Frames(2);
  *state = 1;
  w.Frames(2);
  // The first two frames see 0 and keep waiting; after it is set to 1 the routine resumes and
  // increments it to 2.
  EXPECT_EQ(*state, 2);
  EXPECT_EQ(state.use_count(), 1) << "the routine's copies are gone";
}

TEST(Routine, WaitUntilPollsOncePerFrame) {
  TestWorld w;
  int polls = 0;
  bool ready = false;
  std::vector<std::string> log;
  w.World().GetRoutines().Start(YieldOnce(log, engine::WaitUntil{[&] {
                                            ++polls;
                                            return ready;
                                          }},
                                          "u"));
  w.Frames(3);
  // Three frames give exactly three polls, so Start itself does not evaluate the predicate.
  EXPECT_EQ(polls, 3);
  ready = true;
  w.Step();
  EXPECT_EQ(polls, 4);
  EXPECT_EQ(log.back(), "u:end");
}

engine::Routine Inner(std::vector<std::string>& log) {
  log.push_back("inner:1");
  co_yield nullptr;
  log.push_back("inner:2");
}

// Yielding a routine hands control to it. The inner one begins within the same Start call, and
// once it ends the outer one continues in that same step rather than a frame later.
engine::Routine Outer(std::vector<std::string>& log) {
  log.push_back("outer:1");
  engine::Routine inner = Inner(log);
  co_yield std::move(inner);
  log.push_back("outer:2");
}

TEST(Routine, NestedRoutineRunsToItsEndFirst) {
  std::vector<std::string> log;
  TestWorld w;
  auto handle = w.World().GetRoutines().Start(Outer(log));
  EXPECT_EQ(log, (std::vector<std::string>{"outer:1", "inner:1"}));
  w.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"outer:1", "inner:1", "inner:2", "outer:2"}));
  EXPECT_FALSE(w.World().GetRoutines().IsRunning(handle));
  EXPECT_EQ(w.World().GetRoutines().ActiveCount(), 0U);
}

TEST(Routine, StoppedRoutineNeverResumesAndHostDeactivationStopsIt) {
  std::vector<std::string> log;
  TestWorld w;
  auto& runner = w.World().GetRoutines();
  auto h = runner.Start(YieldOnce(log, engine::WaitForNextFrame{}, "a"));
  runner.Stop(h);
  runner.Stop(h);  // stale: no effect
  w.Frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a:begin"}));

  struct Host : engine::Component {};
  auto& obj = w.Scene().CreateGameObject("H");
  auto& host = obj.AddComponent<Host>();
  // Passing a host ties the routine to that component, so deactivating its object ends the
  // routine. The two seconds that follow outlast the one-second wait, showing that it does not
  // come back.
  auto h2 = runner.Start(YieldOnce(log, engine::WaitForSeconds{1.0F}, "b"), &host);
  obj.SetActive(false);
  w.Seconds(2.0F);
  EXPECT_FALSE(runner.IsRunning(h2));
  EXPECT_EQ(log.back(), "b:begin");
}

engine::Routine SelfStopping(engine::RoutineRunner& runner, engine::RoutineHandle* self, int* steps) {
  ++*steps;
  runner.Stop(*self);  // stop while running: takes effect when this step returns
  co_yield nullptr;
  ++*steps;
}

TEST(Routine, StoppingItselfFromInsideItsStep) {
  TestWorld w;
  auto& runner = w.World().GetRoutines();
  engine::RoutineHandle handle;
  int steps = 0;
  // The handle is assigned after Start returns, so stop on the second step instead.
  auto r = [&]() -> engine::Routine {
    ++steps;
    co_yield nullptr;
    // Stopping a running routine does not cut its current step short: the increment below still
    // runs, and the yield after it is the last point reached. Start gives step 1 and the first
    // frame step 2.
    runner.Stop(handle);
    ++steps;
    co_yield nullptr;
    ++steps;
  };
  // The coroutine reads its captures through the closure object, so the lambda is kept as a named
  // local that outlives the resumes.
  handle = runner.Start(r());
  w.Frames(3);
  EXPECT_EQ(steps, 2);
  EXPECT_FALSE(runner.IsRunning(handle));
  (void)SelfStopping;
}

// The exception is thrown during a world step but must not escape from it: the runner ends the
// routine and writes the message to the Exception channel.
TEST(Routine, ThrowingRoutineEndsWithAnExceptionLine) {
  TestWorld w;
  auto r = []() -> engine::Routine {
    co_yield nullptr;
    throw std::runtime_error("boom");
  };
  auto h = w.World().GetRoutines().Start(r());
  w.Step();
  EXPECT_FALSE(w.World().GetRoutines().IsRunning(h));
  EXPECT_TRUE(w.Log().Contains(engine::LogChannel::Exception, "boom"));
}

}  // namespace

namespace ZelkorNavigation {
// Empty coroutines that differ only in where they are declared, giving the identity test an
// instance method, a static method, a free function and a class template member.
struct PopupManager {
  engine::Routine OpenFromQueue(bool) { co_return; }
  static engine::Routine Helper() { co_return; }
};
engine::Routine FreeRoutine() { co_return; }
template <class T>
struct Box {
  engine::Routine Run() { co_return; }
};
}  // namespace ZelkorNavigation

namespace {

// The key joins class and method names, leaving out the namespace and template arguments. Without
// a declaring class it is empty, so the namespace around FreeRoutine must not pass for a class,
// nor may the test class whose body encloses the lambda.
TEST(RoutineIdentity, NamesDeclaringClassAndFunction) {
  ZelkorNavigation::PopupManager pm;
  auto member = pm.OpenFromQueue(true);
  EXPECT_EQ(member.Identity().className, "PopupManager");
  EXPECT_EQ(member.Identity().methodName, "OpenFromQueue");
  EXPECT_EQ(member.Identity().GeneratedKey(), "PopupManagerOpenFromQueue");
  EXPECT_EQ(ZelkorNavigation::PopupManager::Helper().Identity().GeneratedKey(), "PopupManagerHelper");
  EXPECT_EQ(ZelkorNavigation::FreeRoutine().Identity().GeneratedKey(), "");
  auto lambda = []() -> engine::Routine { co_return; };
  EXPECT_EQ(lambda().Identity().GeneratedKey(), "");
  EXPECT_EQ(ZelkorNavigation::Box<int>{}.Run().Identity().GeneratedKey(), "BoxRun");
  EXPECT_EQ(engine::Routine().Identity().GeneratedKey(), "");
}

}  // namespace
