/*
 * Fixes the order in which the scene calls component hooks, and when creation, activation and
 * destruction take effect. Most tests attach a Recorder, drive the world with chosen frame lengths
 * and compare the whole log, so an extra or missing hook fails as surely as a misplaced one. Awake
 * and enable changes are reported immediately, whereas Start and the update hooks wait for a step
 * and Destroy is carried out at the end of the frame. Step lengths matter because fixed updates
 * run on accumulated time in units of 0.02 s. The last tests cover component lookup and scene
 * unloading.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/core/Scene.h"

namespace {

using quendra::test::TestWorld;

// Records every hook it receives, tagged with its own name.
class Recorder : public engine::Component {
 public:
  // Only the log's address is kept, so the vector must be declared before the world in order to be
  // destroyed after it.
  Recorder(std::vector<std::string>& log, std::string name) : _log(&log), _name(std::move(name)) {}
  void Awake() override { Add("Awake"); }
  void OnEnable() override { Add("OnEnable"); }
  void Start() override { Add("Start"); }
  void FixedUpdate() override { Add("FixedUpdate"); }
  void Update() override { Add("Update"); }
  void LateUpdate() override { Add("LateUpdate"); }
  void OnDisable() override { Add("OnDisable"); }
  void OnDestroy() override { Add("OnDestroy"); }
  void OnApplicationPause(bool p) override { Add(p ? "Pause" : "Resume"); }
  void OnApplicationQuit() override { Add("Quit"); }

 private:
  void Add(const char* hook) { _log->push_back(_name + "." + hook); }
  std::vector<std::string>* _log;
  std::string _name;
};

TEST(SceneLifecycle, HooksRunInEngineOrder) {
  std::vector<std::string> log;  // outlives the world, whose teardown still calls hooks
  TestWorld w;
  auto& obj = w.Scene().CreateGameObject("A");
  obj.AddComponent<Recorder>(log, "a");
  EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  log.clear();
  w.Step(0.02F);  // exactly one fixed step
  // Start is delayed to the first frame and comes ahead of the fixed step.
  EXPECT_EQ(log, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
  log.clear();
  w.Scene().Destroy(obj);
  EXPECT_TRUE(log.empty()) << "destruction is deferred to the end of the frame";
  w.Step(0.01F);  // no fixed step in a 10 ms frame after a full one
  // An object waiting for destruction gets no further updates.
  EXPECT_EQ(log, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
}

// Overrides only Update, privately; a subclass inherits it and adds LateUpdate.
class UpdateOnly : public engine::Component {
 public:
  explicit UpdateOnly(std::vector<std::string>& log) : _log(&log) {}

 protected:
  std::vector<std::string>* _log;

 private:
  // A private override is still reached through the virtual call, so the scene's choice of which
  // components to update must not depend on access or on the most derived class declaring the
  // hook.
  void Update() override { _log->push_back("u.Update"); }
};
class UpdateAndLate final : public UpdateOnly {
 public:
  using UpdateOnly::UpdateOnly;
  engine::Component* doomed = nullptr;

 protected:
  void LateUpdate() override {
    _log->push_back("ul.LateUpdate");
    // Requests destruction in the middle of the LateUpdate pass, before a later component has had
    // its turn. The pointer is then cleared so the request is made once.
    if (doomed != nullptr) GetScene().Destroy(*doomed);
    doomed = nullptr;
  }
};
class NoHooks : public engine::Component {};

TEST(SceneLifecycle, FrameHooksReachTheComponentsWhoseTypesOverrideThem) {
  std::vector<std::string> log;
  TestWorld w;
  auto& obj = w.Scene().CreateGameObject("A");
  obj.AddComponent<NoHooks>();
  obj.AddComponent<UpdateOnly>(log);
  auto& both = obj.AddComponent<UpdateAndLate>(log);
  obj.AddComponent<Recorder>(log, "r");
  log.clear();
  w.Step(0.02F);
  // Each hook is a full pass over the components in the order they were added. The second u.Update
  // comes from UpdateAndLate, which inherits it, and NoHooks adds nothing.
  EXPECT_EQ(log, (std::vector<std::string>{"r.Start", "r.FixedUpdate", "u.Update", "u.Update", "r.Update",
                                           "ul.LateUpdate", "r.LateUpdate"}));
  // A component destroyed during a hook gets no more calls, and the others keep their order.
  auto& late = obj.AddComponent<Recorder>(log, "late");
  // Gives the new component its Start before the log is cleared, so the frames compared below hold
  // no start entries.
  w.Step(0.02F);
  both.doomed = &late;
  log.clear();
  w.Step(0.02F);
  w.Step(0.02F);
  // In the first frame late gets its Update but no LateUpdate, since it was marked for destruction
  // earlier in that pass; OnDisable and OnDestroy follow at the frame's end. The second frame runs
  // without it.
  EXPECT_EQ(log, (std::vector<std::string>{"r.FixedUpdate", "late.FixedUpdate", "u.Update", "u.Update", "r.Update",
                                           "late.Update", "ul.LateUpdate", "r.LateUpdate", "late.OnDisable", "late.OnDestroy", "r.FixedUpdate", "u.Update",
                                           "u.Update", "r.Update", "ul.LateUpdate", "r.LateUpdate"}));
}

TEST(SceneLifecycle, InactiveObjectDefersAwakeUntilActivated) {
  std::vector<std::string> log;  // outlives the world, whose teardown still calls hooks
  TestWorld w;
  auto& parent = w.Scene().CreateGameObject("P");
  auto& child = w.Scene().CreateGameObject("C", &parent.GetTransform());
  parent.SetActive(false);
  // The child itself is active, but its parent is not, and it is the whole chain that decides
  // whether Awake runs.
  child.AddComponent<Recorder>(log, "c");
  w.Frames(3);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(child.ActiveInHierarchy());
  parent.SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  log.clear();
  parent.SetActive(false);
  EXPECT_EQ(log, (std::vector<std::string>{"c.OnDisable"}));
  log.clear();
  w.Scene().Destroy(parent);
  w.Step();
  // OnDisable is not repeated, as the component was already disabled along with its parent.
  // Destroying the parent takes the child with it, leaving no objects.
  EXPECT_EQ(log, (std::vector<std::string>{"c.OnDestroy"}));
  EXPECT_EQ(w.Scene().ObjectCount(), 0U);
}

// OnDestroy is paired with Awake, so a component destroyed before it ever woke is dropped without
// a call.
TEST(SceneLifecycle, NeverAwokenComponentGetsNoOnDestroy) {
  std::vector<std::string> log;  // outlives the world, whose teardown still calls hooks
  TestWorld w;
  auto& obj = w.Scene().CreateGameObject("A");
  obj.SetActive(false);
  obj.AddComponent<Recorder>(log, "a");
  w.Scene().Destroy(obj);
  w.Step();
  EXPECT_TRUE(log.empty());
}

TEST(SceneLifecycle, DisabledComponentStartsWhenEnabled) {
  std::vector<std::string> log;  // outlives the world, whose teardown still calls hooks
  TestWorld w;
  auto& rec = w.Scene().CreateGameObject("A").AddComponent<Recorder>(log, "a");
  rec.SetEnabled(false);
  w.Step(0.01F);
  EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.OnDisable"}));
  log.clear();
  rec.SetEnabled(true);
  w.Step(0.01F);
  // The fixed step appears because the two 0.01 s frames together reach 0.02 s; time gathered
  // while the component was disabled still counts.
  EXPECT_EQ(log, (std::vector<std::string>{"a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST(SceneLifecycle, WeakReferenceClearsAtEndOfFrame) {
  TestWorld w;
  auto& obj = w.Scene().CreateGameObject("A");
  engine::Weak<engine::GameObject> weak(&obj);
  w.Scene().Destroy(obj);
  // Between Destroy and the end of the frame the object still exists: Get returns it, while
  // GetLive already treats it as gone.
  EXPECT_EQ(weak.Get(), &obj);
  EXPECT_EQ(weak.GetLive(), nullptr);
  w.Step();
  EXPECT_EQ(weak.Get(), nullptr);
}

// Destroying A queues B while the end-of-frame flush is running, so the flush must keep going
// until nothing is left. A single pass would leave B for the next frame.
TEST(SceneLifecycle, DestroyInsideOnDestroyIsFlushedTheSameFrame) {
  struct Chain : engine::Component {
    engine::GameObject* next = nullptr;
    void OnDestroy() override {
      if (next != nullptr) GetScene().Destroy(*next);
    }
  };
  TestWorld w;
  auto& a = w.Scene().CreateGameObject("A");
  auto& b = w.Scene().CreateGameObject("B");
  a.AddComponent<Chain>().next = &b;
  w.Scene().Destroy(a);
  w.Step();
  EXPECT_EQ(w.Scene().ObjectCount(), 0U);
}

TEST(SceneLifecycle, ApplicationNotificationsReachActiveComponents) {
  std::vector<std::string> log;  // outlives the world, whose teardown still calls hooks
  TestWorld w;
  w.Scene().CreateGameObject("A").AddComponent<Recorder>(log, "a");
  auto& off = w.Scene().CreateGameObject("B");
  off.AddComponent<Recorder>(log, "b");
  off.SetActive(false);
  w.Step(0.001F);
  log.clear();
  w.World().SetPaused(true);
  w.World().SetPaused(true);
  w.World().SetPaused(false);
  w.World().NotifyQuit();
  w.World().NotifyQuit();
  // Repeating a pause state or the quit notice sends nothing new, and the inactive object receives
  // none of them.
  EXPECT_EQ(log, (std::vector<std::string>{"a.Pause", "a.Resume", "a.Quit"}));
}

TEST(SceneQueries, FindsComponentsOnSelfChildrenAndScene) {
  struct Marker : engine::Component {};
  TestWorld w;
  auto& root = w.Scene().CreateGameObject("Root");
  auto& mid = w.Scene().CreateGameObject("Mid", &root.GetTransform());
  auto& leaf = w.Scene().CreateGameObject("Leaf", &mid.GetTransform());
  auto& m = leaf.AddComponent<Marker>();
  EXPECT_EQ(root.GetComponent<Marker>(), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<Marker>(), &m);
  // Lookups made on a component search the object it is attached to, so it can find itself; the
  // parent search likewise begins at the starting object.
  EXPECT_EQ(m.GetComponent<Marker>(), &m);
  EXPECT_EQ(leaf.GetComponentInParent<Marker>(), &m);
  EXPECT_EQ(root.GetTransform().Find("Mid/Leaf"), &leaf.GetTransform());
  // Hides the leaf through its ancestor although the leaf stays active itself; passing true to the
  // searches includes such objects.
  mid.SetActive(false);
  EXPECT_EQ(root.GetComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<Marker>(true), &m);
  EXPECT_EQ(w.Scene().FindObjectOfType<Marker>(), nullptr);
  EXPECT_EQ(w.Scene().FindObjectOfType<Marker>(true), &m);
  EXPECT_EQ(root.GetComponentsInChildren<Marker>(true).size(), 1U);
}

TEST(SceneQueries, UnloadKeepsDontDestroyOnLoadRoots) {
  TestWorld w;
  auto& keep = w.Scene().CreateGameObject("Keep");
  auto& child = w.Scene().CreateGameObject("Child", &keep.GetTransform());
  // Marking a child protects its whole root, so Keep survives along with it and two objects
  // remain. UnloadAll takes effect without a step.
  child.MarkDontDestroyOnLoad();
  w.Scene().CreateGameObject("Level");
  w.Scene().UnloadAll();
  ASSERT_EQ(w.Scene().RootObjects().size(), 1U);
  EXPECT_EQ(w.Scene().RootObjects()[0], &keep);
  EXPECT_EQ(w.Scene().ObjectCount(), 2U);
}

}  // namespace
