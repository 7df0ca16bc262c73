// 10,000 register/open/close cycles of one popup in a headless world, with a
// panel shown and the background dimming listening. Each iteration is one
// cycle: register, step frames until the popup has opened, close, step
// frames until the popup manager reports AllPopupsClosed.
//
// BM_PopupCycle uses a popup whose opening and closing complete at once, so
// its time per iteration is the CPU of one cycle without tween time (target
// ≤ 50 µs). BM_PopupCycleAnimated uses the standard scale tweens (about 35
// frames per cycle) and includes them. Both report the live objects, event
// subscriptions, running routines, keyed routines and tweens before and
// after the cycles; any growth fails the benchmark.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "navigation/BlackenManager.h"
#include "navigation/Nav.h"
#include "navigation/OverlayManager.h"
#include "navigation/PanelManager.h"
#include "navigation/PopupManager.h"
#include "navigation/PopupView.h"
#include "runtime/CoroutineController.h"

namespace {

using ZelkorNavigation::ContentBase;
using ZelkorNavigation::ContentManagerBase;

constexpr float kFrame = 1.0F / 60.0F;
constexpr int kMaxFramesPerPhase = 600;

class GamePanel : public ZelkorNavigation::PanelView {};

/// A popup that opens and closes without tweens.
class InstantPopup : public ZelkorNavigation::PopupView {
 public:
  void OpeningAnimation() override {
    OnOpened();
    SetCloseButtonVisibility(true);
  }
  void ClosingAnimation() override {
    GetGameObject().SetActive(false);
    OnClosed();
  }
};

class AnimatedPopup : public ZelkorNavigation::PopupView {};

struct Counts {
  std::size_t objects = 0;
  std::size_t subscriptions = 0;
  std::size_t routines = 0;
  std::size_t keyedRoutines = 0;
  int tweens = 0;
};

class CycleRig {
 public:
  CycleRig() { engine::Log::SetConsoleOutput(false); }
  CycleRig(const CycleRig&) = delete;
  CycleRig& operator=(const CycleRig&) = delete;

  /// One register/open/close cycle; false when a phase did not complete.
  bool Cycle() {
    const int closedBefore = _allClosed;
    _popups->Register("Offer");
    if (!StepUntil([&] { return _opened; })) return false;
    _opened = false;
    _popups->Close();
    return StepUntil([&] { return _allClosed > closedBefore; });
  }

  Counts Count() {
    Counts c;
    c.objects = _world.GetScene().ObjectCount();
    c.routines = _world.GetRoutines().ActiveCount();
    c.keyedRoutines = ZelkorCoroutine::CoroutineController::Coroutines().size();
    c.tweens = engine::Tweens::Manager().ActiveCount();
    auto add = [&](const auto& event) { c.subscriptions += event.Count(); };
    for (const ContentManagerBase* m :
         {static_cast<const ContentManagerBase*>(_panels), static_cast<const ContentManagerBase*>(_popups),
          static_cast<const ContentManagerBase*>(_overlays)}) {
      add(m->Opening);
      add(m->Opened);
      add(m->Closing);
      add(m->Closed);
      add(m->ActiveViewChanged);
    }
    add(_popups->IncomingPopupScreen);
    add(_popups->AllPopupsClosed);
    for (const ContentBase* view : _views) {
      add(view->Opening);
      add(view->Opened);
      add(view->Closed);
    }
    add(_closeButton->OnClick);
    add(ZelkorCoroutine::CoroutineController::CoroutineStarted);
    add(ZelkorCoroutine::CoroutineController::CoroutineFinished);
    return c;
  }

  ~CycleRig() {
    if (_popups != nullptr) {
      _popups->Opened.Unsubscribe(_openedToken);
      _popups->AllPopupsClosed.Unsubscribe(_allClosedToken);
    }
  }
  /// Builds the interface with a popup view of class Popup and shows the panel.
  template <class Popup>
  void Build() {
    _world.AddSystem<engine::TweenSystem>();
    engine::GameObject& canvas = Ui("Canvas", nullptr);
    canvas.AddComponent<engine::Canvas>();
    engine::GameObject& panelRoot = Ui("Panels", &canvas);
    engine::GameObject& popupRoot = Ui("Popups", &canvas);
    engine::GameObject& overlayRoot = Ui("Overlays", &canvas);
    auto& nav = Ui("Navigation", &canvas).AddComponent<ZelkorNavigation::Nav>();
    _panels = nav.PanelManager.Get();
    _popups = nav.PopupManager.Get();
    _overlays = nav.OverlayManager.Get();

    auto& panelObject = Ui("InGamePanel", &panelRoot);
    auto& panel = panelObject.AddComponent<GamePanel>();
    _panels->AddDefinition("InGamePanel", panel);
    panelObject.SetActive(false);

    auto& popupObject = Ui("Offer", &popupRoot);
    auto& popup = popupObject.AddComponent<Popup>();
    auto& buttonObject = Ui("CloseButton", &popupObject);
    buttonObject.AddComponent<engine::Image>();
    _closeButton = &buttonObject.AddComponent<engine::Button>();
    popup.CloseButton = _closeButton;
    _popups->AddDefinition("Offer", popup);
    popupObject.SetActive(false);
    _views = {&panel, &popup};

    auto& backdrop = Ui("Backdrop", &canvas);
    ZelkorNavigation::BlackenManager::References refs;
    refs.popupRoot = &popupRoot;
    refs.overlayRoot = &overlayRoot;
    refs.backgroundObject = &backdrop;
    refs.backgroundObjectImage = &backdrop.AddComponent<engine::Image>();
    refs.nonBlockedObjects.push_back({&Ui("Coins", &canvas), {}, {"Offer"}});
    backdrop.SetActive(false);
    Ui("Blacken", &canvas).AddComponent<ZelkorNavigation::BlackenManager>(std::move(refs));

    _openedToken = _popups->Opened.Subscribe([this](const std::string&) { _opened = true; });
    _allClosedToken = _popups->AllPopupsClosed.Subscribe([this] { ++_allClosed; });
    _panels->Open("InGamePanel");
    _world.Step(kFrame);
  }

 private:
  template <class Pred>
  bool StepUntil(Pred done) {
    for (int i = 0; i < kMaxFramesPerPhase && !done(); ++i) {
      _world.Step(kFrame);
      ++_frames;
    }
    return done();
  }

  engine::GameObject& Ui(const char* name, engine::GameObject* parent) {
    engine::GameObject& obj =
        _world.GetScene().CreateGameObject(name, parent != nullptr ? &parent->GetTransform() : nullptr);
    engine::RectTransform::Require(obj);
    return obj;
  }

  engine::World _world;
  ZelkorNavigation::PanelManager* _panels = nullptr;
  ZelkorNavigation::PopupManager* _popups = nullptr;
  ZelkorNavigation::OverlayManager* _overlays = nullptr;
  engine::Button* _closeButton = nullptr;
  std::vector<const ContentBase*> _views;
  engine::EventToken _openedToken;
  engine::EventToken _allClosedToken;
  bool _opened = false;
  int _allClosed = 0;
  long _frames = 0;

 public:
  /// Frames stepped so far.
  long Frames() const { return _frames; }
};

void Report(benchmark::State& state, const Counts& before, const Counts& after) {
  state.counters["objects_before"] = static_cast<double>(before.objects);
  state.counters["objects_after"] = static_cast<double>(after.objects);
  state.counters["subs_before"] = static_cast<double>(before.subscriptions);
  state.counters["subs_after"] = static_cast<double>(after.subscriptions);
  state.counters["routines_before"] = static_cast<double>(before.routines);
  state.counters["routines_after"] = static_cast<double>(after.routines);
  state.counters["keyed_before"] = static_cast<double>(before.keyedRoutines);
  state.counters["keyed_after"] = static_cast<double>(after.keyedRoutines);
  state.counters["tweens_before"] = before.tweens;
  state.counters["tweens_after"] = after.tweens;
  if (after.objects > before.objects || after.subscriptions > before.subscriptions ||
      after.routines > before.routines || after.keyedRoutines > before.keyedRoutines || after.tweens > before.tweens) {
    state.SkipWithError("live objects, subscriptions, routines or tweens grew over the cycles");
  }
}

template <class Popup>
void BM_Cycles(benchmark::State& state) {
  CycleRig rig;
  rig.Build<Popup>();
  // One cycle first: what is built on first use (the routine host, pooled
  // storage) belongs to the baseline.
  if (!rig.Cycle()) {
    state.SkipWithError("the warm-up cycle did not complete");
    return;
  }
  const Counts before = rig.Count();
  const long framesBefore = rig.Frames();
  for (auto _ : state) {
    if (!rig.Cycle()) {
      state.SkipWithError("a cycle did not complete");
      return;
    }
  }
  Report(state, before, rig.Count());
  state.counters["frames_per_cycle"] =
      static_cast<double>(rig.Frames() - framesBefore) / static_cast<double>(state.iterations());
}

void BM_PopupCycle(benchmark::State& state) { BM_Cycles<InstantPopup>(state); }
BENCHMARK(BM_PopupCycle)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void BM_PopupCycleAnimated(benchmark::State& state) { BM_Cycles<AnimatedPopup>(state); }
BENCHMARK(BM_PopupCycleAnimated)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
