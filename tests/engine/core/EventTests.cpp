/*
 * Pins down how Event treats its handler list, above all when handlers change that list during a
 * raise. Handlers append to a shared vector, so a single comparison checks both who was called and
 * in what order. The rule behind the expected values is that a raise works on the subscribers
 * present when it starts, and changes count from the next raise on, nested ones included.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace {

// Entries encode listener and value as id * 100 + v, so 207 means listener 2 received 7. The event
// pointer is needed only by the handler that unsubscribes itself.
struct Listener {
  std::vector<int>* seen = nullptr;
  int id = 0;
  engine::Event<int>* event = nullptr;
  void OnValue(int v) { seen->push_back(id * 100 + v); }
  void OnValueThenLeave(int v) {
    seen->push_back(id * 100 + v);
    event->Unsubscribe(this, &Listener::OnValueThenLeave);
  }
};

TEST(Event, MemberHandlerIdentityIsObjectAndMethod) {
  engine::Event<int> e;
  std::vector<int> seen;
  Listener a{&seen, 1};
  Listener b{&seen, 2};
  e.Subscribe(&a, &Listener::OnValue);
  e.Subscribe(&b, &Listener::OnValue);
  e.Unsubscribe(&a, &Listener::OnValue);  // a fresh handle for the same pair removes it
  e.Raise(7);
  EXPECT_EQ(seen, (std::vector<int>{207}));
  e.Unsubscribe(&a, &Listener::OnValue);  // absent: no effect
  EXPECT_EQ(e.Count(), 1U);
}

TEST(Event, RaiseWithoutSubscribersDoesNothing) {
  engine::Event<> e;
  e.Raise();
  EXPECT_TRUE(e.Empty());
}

TEST(Event, SelfUnsubscribeDuringRaiseIsSafeAndTakesEffectNextRaise) {
  engine::Event<int> e;
  std::vector<int> seen;
  Listener a{&seen, 1, &e};
  Listener b{&seen, 2, &e};
  e.Subscribe(&a, &Listener::OnValueThenLeave);
  e.Subscribe(&b, &Listener::OnValue);
  e.Raise(1);
  e.Raise(2);
  // Listener 1 leaves during the first raise, yet listener 2 behind it is still called; the second
  // raise reaches listener 2 alone.
  EXPECT_EQ(seen, (std::vector<int>{101, 201, 202}));
}

TEST(Event, RaiseUsesSnapshotOfSubscribers) {
  engine::Event<int> e;
  std::vector<std::string> seen;
  engine::EventToken second;
  engine::EventToken added;
  e.Subscribe([&](int) {
    seen.push_back("first");
    // The token is captured by reference because it is assigned only after this handler has been
    // subscribed.
    e.Unsubscribe(second);  // removed during the raise: still called by this raise
    added = e.Subscribe([&](int) { seen.push_back("added"); });  // added during it: not called
  });
  second = e.Subscribe([&](int) { seen.push_back("second"); });
  e.Raise(0);
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
  seen.clear();
  // Drops the handler left over from the first raise; otherwise the next raise would call it as
  // well.
  e.Unsubscribe(added);
  e.Raise(0);  // first subscribes another "added" again
  EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
}

TEST(Event, UnsubscribeAllOfAnObject) {
  engine::Event<int> e;
  std::vector<int> seen;
  Listener a{&seen, 1};
  e.Subscribe(&a, &Listener::OnValue);
  // The same object and method may be subscribed twice, and UnsubscribeAll must remove both
  // entries while leaving the lambda, which belongs to no object.
  e.Subscribe(&a, &Listener::OnValue);
  e.Subscribe([&](int v) { seen.push_back(v); });
  e.UnsubscribeAll(&a);
  e.Raise(5);
  EXPECT_EQ(seen, (std::vector<int>{5}));
}

TEST(Event, NestedRaiseSeesRemovalMadeBeforeIt) {
  engine::Event<int> e;
  std::vector<int> seen;
  engine::EventToken victim;
  e.Subscribe([&](int depth) {
    seen.push_back(depth);
    // Only the outer raise goes in here, which stops the recursion after one level.
    if (depth == 0) {
      e.Unsubscribe(victim);
      e.Raise(1);
    }
  });
  victim = e.Subscribe([&](int depth) { seen.push_back(10 + depth); });
  e.Raise(0);
  // The inner raise starts after the removal and skips the victim; the outer one still calls it.
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 10}));
}

}  // namespace
