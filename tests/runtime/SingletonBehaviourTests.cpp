/*
 * Checks that one Manager at a time acts as the singleton and that OnAwake runs once for it. A
 * second copy marks its own game object for destruction, which the next world step carries out.
 * Instance is also read while no active copy exists and after the old one was destroyed.
 */
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "runtime/SingletonBehaviour.h"

namespace {

using quendra::test::TestWorld;

class Manager : public ZelkorUtils::SingletonBehaviour<Manager> {
 public:
  static inline int awakes = 0;

 protected:
  void OnAwake() override { ++awakes; }
};

TEST(SingletonBehaviour, SecondCopyDestroysItsObjectAndOnAwakeRunsOnce) {
  TestWorld w;
  // The counter is static and outlives a test, so it is reset before a component is added.
  Manager::awakes = 0;
  auto& first = w.Scene().CreateGameObject("First").AddComponent<Manager>();
  auto& secondObj = w.Scene().CreateGameObject("Second");
  secondObj.AddComponent<Manager>();
  EXPECT_EQ(Manager::awakes, 1);
  EXPECT_EQ(Manager::Instance(), &first);
  EXPECT_TRUE(secondObj.IsDestroyPending());
  w.Step();
  EXPECT_EQ(w.Scene().ObjectCount(), 1U);
}

TEST(SingletonBehaviour, InstanceReadBeforeCreationStepFindsAndAwakesOnce) {
  TestWorld w;
  Manager::awakes = 0;
  auto& obj = w.Scene().CreateGameObject("M");
  // An inactive object holds back the creation step, so Instance finds nothing and logs an error.
  obj.SetActive(false);
  auto& m = obj.AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance(), nullptr);
  EXPECT_TRUE(w.Log().Contains(engine::LogChannel::Error, "Manager is needed in the scene, but there is none."));
  obj.SetActive(true);  // its creation step runs now
  EXPECT_EQ(Manager::Instance(), &m);
  EXPECT_EQ(Manager::awakes, 1);
}

TEST(SingletonBehaviour, DestroyedInstanceIsSearchedAgain) {
  TestWorld w;
  Manager::awakes = 0;
  auto& a = w.Scene().CreateGameObject("A");
  a.AddComponent<Manager>();
  w.Scene().Destroy(a);
  w.Step();
  auto& b = w.Scene().CreateGameObject("B").AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance(), &b);
  EXPECT_EQ(Manager::awakes, 2);
}

}  // namespace
