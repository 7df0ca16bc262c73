/*
 * Steps a test world frame by frame and checks when the static CoroutineController advances,
 * finishes, refuses or stops routines. A start only registers the routine under its key, and the
 * first step comes with the next frame, so a test has to step the world before it looks for
 * results. Without a given key, a member function's routine gets one made of its class and
 * function names, so two starts of Loader::Load collide. The Loader's lines in the shared log show
 * how far each routine came, while callbacks and the CoroutineFinished event show how it ended.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "runtime/CoroutineController.h"
#include "runtime/CoroutineWorker.h"

namespace {

using quendra::test::TestWorld;
using ZelkorCoroutine::CoroutineController;

// Routines made by one member function share one generated key.
struct Loader {
  // Not owned; it has to outlive each routine that still writes to it.
  std::vector<std::string>* log = nullptr;
  // The name is taken by value so that the suspended routine keeps its own copy after the caller's
  // temporary is gone. The Loader itself is not copied and must stay alive while the routine runs.
  engine::Routine Load(std::string name, float wait) {
    log->push_back(name + ":step1");
    co_yield engine::WaitForSeconds{wait};
    log->push_back(name + ":step2");
  }
};

class CoroutineControllerTest : public testing::Test {
 protected:
  // The debug flag is static and outlasts the fixture, so the destructor turns it off again for
  // the tests that follow.
  CoroutineControllerTest() { ZelkorLog::ZelLog::IsDebugModeOn = true; }
  ~CoroutineControllerTest() override { ZelkorLog::ZelLog::IsDebugModeOn = false; }

  // Declared first and so destroyed last, after the world and the loader that use it.
  std::vector<std::string> log;
  TestWorld w;
  Loader loader{&log};
};

TEST_F(CoroutineControllerTest, FirstStepRunsOneFrameAfterStartAndFinishOrder) {
  std::vector<std::string> order;
  auto token = CoroutineController::CoroutineFinished.Subscribe([&](ZelkorCoroutine::ZelCoroutine& r, bool stopped) {
    order.push_back("CoroutineFinished:" + r.Key + (stopped ? ":true" : ":false"));
  });
  CoroutineController::StartCoroutine(loader.Load("a", 0.0F), false, [&](bool stopped) {
    order.push_back(std::string("onFinished:") + (stopped ? "true" : "false"));
    // Records whether the key is still taken while the callback runs. It is already free, and the
    // CoroutineFinished event follows only after the callback.
    order.push_back(CoroutineController::IsCoroutineRunning("LoaderLoad") ? "running" : "not running");
  });
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(CoroutineController::IsCoroutineRunning("LoaderLoad"));
  w.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"a:step1"}));
  w.Frames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"a:step1", "a:step2"}));
  EXPECT_EQ(order,
            (std::vector<std::string>{"onFinished:false", "not running", "CoroutineFinished:LoaderLoad:false"}));
  EXPECT_FALSE(CoroutineController::IsCoroutineRunning("LoaderLoad"));
  // The event is static, and its handler refers to a local list, so it must be removed before the
  // test returns.
  CoroutineController::CoroutineFinished.Unsubscribe(token);
}

TEST_F(CoroutineControllerTest, DuplicateStartIsRefusedUnlessOverridden) {
  bool firstStopped = false;
  bool secondCalled = false;
  CoroutineController::StartCoroutine(loader.Load("a", 5.0F), false, [&](bool s) { firstStopped = s; });
  CoroutineController::StartCoroutine(loader.Load("b", 5.0F), false, [&](bool) { secondCalled = true; });
  EXPECT_TRUE(w.Log().Contains(
      engine::LogChannel::Error,
      "[CoroutineController] : Coroutine ALREADY exists! Key: LoaderLoad\nHint: You can override it or if you want "
      "multiple instances then give this coroutine a key!"));
  // Six seconds cover the 5 s wait of the first routine, and would also have let the refused one
  // show itself.
  w.Seconds(6.0F);
  EXPECT_EQ(log, (std::vector<std::string>{"a:step1", "a:step2"}));
  EXPECT_FALSE(secondCalled) << "a refused start never calls its callback";

  log.clear();
  CoroutineController::StartCoroutine(loader.Load("c", 5.0F), false, [&](bool s) { firstStopped = s; });
  // The first step has to run before the override, so that c is stopped in the middle of its wait.
  w.Step();
  CoroutineController::StartCoroutine(loader.Load("d", 0.0F), true);
  // The override frees the key at once, but c is still inside its 5 s wait. Its callback comes
  // when that wait ends, and c:step2 is never written.
  EXPECT_FALSE(firstStopped) << "the stopped routine reports at its next resume";
  w.Seconds(6.0F);
  EXPECT_TRUE(firstStopped);
  EXPECT_EQ(log, (std::vector<std::string>{"c:step1", "d:step1", "d:step2"}));
}

// A lambda yields no class name for the key, so both starts fall under the empty key and the
// second is refused. Unrelated lambdas therefore need keys of their own to run side by side.
TEST_F(CoroutineControllerTest, RoutinesWithoutDeclaringClassShareTheEmptyKey) {
  // The routine reads the captures from the lambda object, so that object has to outlive it.
  auto make = [&]() -> engine::Routine {
    log.push_back("lambda");
    co_yield nullptr;
  };
  CoroutineController::StartCoroutine(make());
  CoroutineController::StartCoroutine(make());
  EXPECT_TRUE(w.Log().Contains("Coroutine ALREADY exists! Key: \n"));
  EXPECT_TRUE(CoroutineController::IsCoroutineRunning(""));
  EXPECT_FALSE(CoroutineController::IsCoroutineRunning(std::string("LoaderLoad")));
}

// Stopping has two parts: the event and the release of the key happen inside StopCoroutine, while
// the routine's own callback waits for its next resume. The 10 s wait begins at the first step, so
// 9.9 s is too early and 10.1 s is enough.
TEST_F(CoroutineControllerTest, StopWhileWaitingReportsAtOnceAndCallsBackAfterTheWait) {
  bool stoppedCallback = false;
  int finishedEvents = 0;
  auto token = CoroutineController::CoroutineFinished.Subscribe([&](auto&, bool stopped) {
    EXPECT_TRUE(stopped);
    ++finishedEvents;
  });
  CoroutineController::StartCoroutine(loader.Load("a", 10.0F), "load", false, [&](bool s) { stoppedCallback = s; });
  w.Step();
  CoroutineController::StopCoroutine("load");
  EXPECT_EQ(finishedEvents, 1);
  EXPECT_FALSE(CoroutineController::IsCoroutineRunning("load"));
  w.Seconds(9.9F);
  EXPECT_FALSE(stoppedCallback);
  w.Seconds(0.2F);
  EXPECT_TRUE(stoppedCallback);
  EXPECT_EQ(log, (std::vector<std::string>{"a:step1"})) << "a stopped routine never advances again";
  // The late callback does not raise the event a second time.
  EXPECT_EQ(finishedEvents, 1);
  CoroutineController::CoroutineFinished.Unsubscribe(token);
}

TEST_F(CoroutineControllerTest, StoppingAnUnknownKeyLogsAndChangesNothing) {
  CoroutineController::StartCoroutine(loader.Load("a", 1.0F), "kept");
  CoroutineController::StopCoroutine("missing");
  EXPECT_TRUE(w.Log().Contains(engine::LogChannel::Error, "Coroutine does NOT exist! Key: missing"));
  EXPECT_TRUE(CoroutineController::IsCoroutineRunning("kept"));
  CoroutineController::StopCoroutine(engine::Routine());  // none: no effect, no log
  EXPECT_FALSE(w.Log().Contains("Key: \n"));
}

TEST_F(CoroutineControllerTest, KeyedStartWithoutRoutineFinishesNextFrame) {
  int calls = 0;
  // Starts as true so that the later false can only have come from the callback.
  bool stopped = true;
  CoroutineController::StartCoroutine(engine::Routine(), "empty", false, [&](bool s) {
    ++calls;
    stopped = s;
  });
  // Even with nothing to run, the callback is held until the next frame and does not fire inside
  // the start call.
  EXPECT_EQ(calls, 0);
  w.Step();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(stopped);
  EXPECT_FALSE(CoroutineController::IsCoroutineRunning("empty"));
}

TEST_F(CoroutineControllerTest, DelayedActionsHonourTimeScaleChoice) {
  int real = 0;
  int scaled = 0;
  // At scale 0 game time stands still. The default delay counts real time and fires, while the one
  // started with the trailing false counts game time and never gets there.
  w.Time().SetTimeScale(0.0F);
  CoroutineController::DoAfterGivenTime(1.0F, [&] { ++real; });
  CoroutineController::DoAfterGivenTime(1.0F, [&] { ++scaled; }, std::nullopt, false, false);
  w.Seconds(2.0F);
  EXPECT_EQ(real, 1);
  EXPECT_EQ(scaled, 0);
}

// At 60 frames per second, 0.5 s is 30 frames. The keyed delay fires on frame 31, since a keyed
// routine takes its first step a frame after its start.
TEST_F(CoroutineControllerTest, UnkeyedDelayRunsAfterExactlyTheTimeKeyedOneFrameLater) {
  int unkeyed = 0;
  int keyed = 0;
  CoroutineController::DoAfterGivenTime(0.5F, [&] { ++unkeyed; });
  ZelkorCoroutine::ActionExtensions::DoAfterGivenTime([&] { ++keyed; }, 0.5F, "delay");
  w.Frames(30);  // 0.5 s at 60 fps
  EXPECT_EQ(unkeyed, 1);
  EXPECT_EQ(keyed, 0);
  w.Step();
  EXPECT_EQ(keyed, 1);
}

TEST_F(CoroutineControllerTest, DuplicateKeyedDelayIsRefusedAndTheFirstStillFires) {
  std::vector<int> fired;
  CoroutineController::DoAfterGivenTime(1.0F, [&] { fired.push_back(1); }, "d");
  CoroutineController::DoAfterGivenTime(1.0F, [&] { fired.push_back(2); }, "d");
  // Long enough for both delays to have run, so the missing 2 means refused and not merely late.
  w.Seconds(1.5F);
  EXPECT_EQ(fired, (std::vector<int>{1}));
  EXPECT_TRUE(w.Log().Contains("Coroutine ALREADY exists! Key: d"));
}

TEST_F(CoroutineControllerTest, ConditionAndFixedStepHelpers) {
  bool ready = false;
  int conditionRuns = 0;
  int fixedRuns = 0;
  CoroutineController::DoAfterCondition([&] { return ready; }, [&] { ++conditionRuns; }, "gmRemoteSettingsInitialization");
  // The same key is still in use by the first wait, so this start is refused and its action never
  // runs.
  CoroutineController::DoAfterCondition([&] { return ready; }, [&] { ++conditionRuns; }, "gmRemoteSettingsInitialization");
  CoroutineController::DoAfterFixedUpdate([&] { ++fixedRuns; });
  w.Frames(5);
  EXPECT_EQ(conditionRuns, 0);
  // Five frames last about 0.083 s and span several fixed steps, yet the action runs once.
  EXPECT_EQ(fixedRuns, 1);
  ready = true;
  w.Frames(3);
  EXPECT_EQ(conditionRuns, 1) << "one routine per key";
}

// Keys are listed in the order of their starts, before any frame has passed, and a stopped key
// leaves the list within the call.
TEST_F(CoroutineControllerTest, WorkerTracksActiveKeys) {
  CoroutineController::StartCoroutine(loader.Load("a", 1.0F), "one");
  CoroutineController::StartCoroutine(loader.Load("b", 1.0F), "two");
  auto& worker = ZelkorCoroutine::CoroutineWorker::Instance();
  EXPECT_EQ(worker.ActiveCoroutines, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(worker.GetGameObject().Name(), "_CoroutineWorker");
  EXPECT_TRUE(worker.GetGameObject().IsDontDestroyOnLoad());
  CoroutineController::StopCoroutine("one");
  EXPECT_EQ(worker.ActiveCoroutines, (std::vector<std::string>{"two"}));
}

}  // namespace
