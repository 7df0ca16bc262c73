// Building the UI draw data: layout, images and texts of a busy screen.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace {

// 60 elements on a scaled canvas, each a sliced panel with a label (120 graphics, ~12 glyphs a label).
struct Screen {
  Screen() : ui(world.AddSystem<engine::UiSystem>()) {
    engine::Log::SetConsoleOutput(false);
    auto& root = world.GetScene().CreateGameObject("Canvas");
    root.AddComponent<engine::Canvas>();
    root.AddComponent<engine::CanvasScaler>();
    for (int i = 0; i < 60; ++i) {
      auto& panel = world.GetScene().CreateGameObject("Row", &root.GetTransform());
      auto& rt = panel.AddComponent<engine::RectTransform>();
      rt.SetAnchors({0, 1}, {1, 1});
      rt.SetPivot({0.5F, 1});
      rt.SetSizeDelta({-40, 36});
      rt.SetAnchoredPosition({0, -20.0F - 40.0F * static_cast<float>(i)});
      auto& image = panel.AddComponent<engine::Image>();
      image.SetSprite(ui.Sprites().Get(engine::BuiltinSprite::RoundedPanel));
      image.SetType(engine::ImageType::Sliced);
      auto& labelObj = world.GetScene().CreateGameObject("Label", &panel.GetTransform());
      labelObj.AddComponent<engine::RectTransform>().StretchToParent();
      auto& label = labelObj.AddComponent<engine::Text>();
      label.SetFontSize(28);
      label.SetAlignment(engine::TextAnchor::MiddleLeft);
      label.SetText("Player " + std::to_string(i) + " <b>" + std::to_string(1000 * i) + "</b>");
      labels.push_back(&label);
    }
    ui.BuildDrawData();  // rasterise the glyphs once, as the first frame would
  }
  engine::World world;
  engine::UiSystem& ui;
  std::vector<engine::Text*> labels;
};

// A still screen: layout and geometry every frame, text layouts cached.
void BM_BuildDrawData60ElementsWithText(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    screen.ui.BuildDrawData();
    benchmark::DoNotOptimize(screen.ui.DrawData().Vertices.data());
  }
  state.counters["vertices"] = static_cast<double>(screen.ui.DrawData().Vertices.size());
  state.counters["commands"] = static_cast<double>(screen.ui.DrawData().Commands.size());
}
BENCHMARK(BM_BuildDrawData60ElementsWithText)->Unit(benchmark::kMicrosecond);

// The worst case: every label gets new text every frame (a leaderboard counting up).
void BM_BuildDrawData60ElementsAllTextsChanging(benchmark::State& state) {
  Screen screen;
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (std::size_t i = 0; i < screen.labels.size(); ++i) {
      screen.labels[i]->SetText("Player " + std::to_string(i) + " <b>" + std::to_string(frame + static_cast<int>(i)) +
                                "</b>");
    }
    screen.ui.BuildDrawData();
    benchmark::DoNotOptimize(screen.ui.DrawData().Vertices.data());
  }
}
BENCHMARK(BM_BuildDrawData60ElementsAllTextsChanging)->Unit(benchmark::kMicrosecond);

}  // namespace
