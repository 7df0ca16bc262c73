/*
 * Sets up the world that the navigation tests run in and records the events they compare. The
 * fixture adds the engine systems, ties the navigation clock to the world's time, and builds a
 * canvas with one root each for panels, popups and overlays before it adds Nav and takes the three
 * managers from it. EventRecorder subscribes to managers and views and turns every event into a
 * text line, so a test can compare the whole order at once. Clock source and debug flag are shared
 * by the process, so the destructor puts them back.
 */
#include "NavigationFixture.h"

#include <algorithm>
#include <chrono>

#include "engine/input/Input.h"
#include "engine/tween/TweenSystem.h"
#include "navigation/NavigationClock.h"
#include "runtime/ZelLog.h"

namespace quendra::test {
namespace {

// Each test starts its UTC clock an hour after the previous test's start, so
// process-wide times kept by the framework (the back key's last press) never
// reach into the next test.
ZelkorNavigation::NavigationClock::TimePoint NextClockBase() {
  // Kept across calls: the first test starts at 01:00 on that day, the second at 02:00, and so on.
  static ZelkorNavigation::NavigationClock::TimePoint base{
      std::chrono::sys_days{std::chrono::year{2030} / std::chrono::January / 1}};
  base += std::chrono::hours(1);
  return base;
}

}  // namespace

NavigationTest::NavigationTest() {
  ZelkorLog::ZelLog::IsDebugModeOn = true;
  w.World().AddSystem<engine::TweenSystem>();
  w.World().AddSystem<engine::Input>();
  const auto base = NextClockBase();
  engine::World* world = &w.World();
  // The UTC clock moves only as the world steps: after 0.5 seconds of unscaled time it reads base
  // + 500 ms. Fractions of a millisecond are cut off.
  ZelkorNavigation::NavigationClock::SetSource([base, world] {
    const auto elapsed = std::chrono::duration<double>(world->GetTime().UnscaledTimeAsDouble());
    return base + std::chrono::duration_cast<std::chrono::milliseconds>(elapsed);
  });

  canvas = &w.Scene().CreateGameObject("Canvas");
  engine::RectTransform::Require(*canvas);
  canvas->AddComponent<engine::Canvas>().SetSortingOrder(kNavigationCanvasOrder);
  panelRoot = &CreateUiObject("Panels", *canvas);
  popupRoot = &CreateUiObject("Popups", *canvas);
  overlayRoot = &CreateUiObject("Overlays", *canvas);

  engine::GameObject& navObject = CreateUiObject("Navigation", *canvas);
  nav = &navObject.AddComponent<ZelkorNavigation::Nav>();
  // The pointers are read straight after AddComponent, so Nav has to have its managers in place by
  // then.
  panels = nav->PanelManager.Get();
  popups = nav->PopupManager.Get();
  overlays = nav->OverlayManager.Get();
}

NavigationTest::~NavigationTest() {
  // The source holds a pointer to this fixture's world, so it must be dropped before the world is
  // destroyed.
  ZelkorNavigation::NavigationClock::SetSource({});
  ZelkorLog::ZelLog::IsDebugModeOn = false;
}

engine::GameObject& NavigationTest::CreateUiObject(std::string name, engine::GameObject& parent) {
  engine::GameObject& obj = w.Scene().CreateGameObject(std::move(name), &parent.GetTransform());
  engine::RectTransform::Require(obj);
  return obj;
}

// The stored functions refer to the events themselves, so a recorder has to be destroyed before
// the managers and views it listens to.
EventRecorder::~EventRecorder() {
  for (auto& unsubscribe : _unsubscribe) unsubscribe();
}

void EventRecorder::Listen(ZelkorNavigation::ContentManagerBase& manager, const std::string& name) {
  auto track = [&](engine::Event<const std::string&>& event, const std::string& eventName) {
    // The prefix is built once and copied into the handler. Name "manager" and event "Opening"
    // give "manager.Opening:", and the content type completes it to "manager.Opening:Notice".
    const engine::EventToken token =
        event.Subscribe([this, line = name + "." + eventName + ":"](const std::string& type) { Add(line + type); });
    _unsubscribe.emplace_back([&event, token] { event.Unsubscribe(token); });
  };
  track(manager.Opening, "Opening");
  track(manager.ActiveViewChanged, "ActiveViewChanged");
  track(manager.Opened, "Opened");
  track(manager.Closing, "Closing");
  track(manager.Closed, "Closed");
}

void EventRecorder::Listen(ZelkorNavigation::ContentBase& view, const std::string& name) {
  auto opening = view.Opening.Subscribe([this, name] { Add(name + ".Opening"); });
  auto opened = view.Opened.Subscribe([this, name] { Add(name + ".Opened"); });
  // The result becomes part of the line, for example "view.Closed(false)", so tests can tell
  // success from failure.
  auto closed = view.Closed.Subscribe(
      [this, name](bool isSuccess) { Add(name + ".Closed(" + (isSuccess ? "true" : "false") + ")"); });
  _unsubscribe.emplace_back([&view, opening, opened, closed] {
    view.Opening.Unsubscribe(opening);
    view.Opened.Unsubscribe(opened);
    view.Closed.Unsubscribe(closed);
  });
}

// Kept apart from Listen because these two events exist on the popup manager and carry no content
// type, so their lines end at the event name.
void EventRecorder::ListenToLine(ZelkorNavigation::PopupManager& manager, const std::string& name) {
  auto all = manager.AllPopupsClosed.Subscribe([this, name] { Add(name + ".AllPopupsClosed"); });
  auto incoming = manager.IncomingPopupScreen.Subscribe([this, name] { Add(name + ".IncomingPopupScreen"); });
  _unsubscribe.emplace_back([&manager, all, incoming] {
    manager.AllPopupsClosed.Unsubscribe(all);
    manager.IncomingPopupScreen.Unsubscribe(incoming);
  });
}

// Counts whole-line matches only; "panels.Closed" would not count "panels.Closed:Game".
int EventRecorder::CountOf(std::string_view line) const {
  return static_cast<int>(std::count(_lines.begin(), _lines.end(), line));
}

}  // namespace quendra::test
