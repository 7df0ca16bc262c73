#pragma once
// A headless world with input, the event system and the UI system, a screen
// of the reference size (1125 × 2436, so one reference unit is one pixel)
// and one scaled canvas; helpers build elements and drive the pointer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace quendra::test {

class UiFixture : public testing::Test {
 protected:
  static constexpr glm::vec2 kScreen{1125.0F, 2436.0F};

  UiFixture()
      : input(w.World().AddSystem<engine::Input>()),
        events(w.World().AddSystem<engine::EventSystem>()),
        ui(w.World().AddSystem<engine::UiSystem>()) {
    w.World().GetApplication().SetScreenSize(static_cast<int>(kScreen.x), static_cast<int>(kScreen.y));
    canvas = &MakeCanvas("Canvas", 0);
  }

  engine::Canvas& MakeCanvas(const std::string& name, int sortingOrder) {
    auto& obj = w.Scene().CreateGameObject(name);
    auto& c = obj.AddComponent<engine::Canvas>();
    obj.AddComponent<engine::CanvasScaler>();
    c.SetSortingOrder(sortingOrder);
    return c;
  }

  /// An element centred on its anchor point (the parent's centre) at pos with size, in reference units.
  engine::RectTransform& MakeRect(const std::string& name, engine::GameObject* parent, glm::vec2 pos, glm::vec2 size) {
    engine::GameObject& p = parent != nullptr ? *parent : canvas->GetGameObject();
    auto& obj = w.Scene().CreateGameObject(name, &p.GetTransform());
    auto& rt = obj.AddComponent<engine::RectTransform>();
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(pos);
    return rt;
  }

  /// An image element (plain colour).
  engine::Image& MakeImage(const std::string& name, engine::GameObject* parent, glm::vec2 pos, glm::vec2 size,
                           glm::vec4 color = glm::vec4(1.0F)) {
    auto& img = MakeRect(name, parent, pos, size).GetGameObject().AddComponent<engine::Image>();
    img.SetColor(color);
    return img;
  }

  /// Screen point of a reference-space point measured from the screen centre.
  static glm::vec2 Centre(glm::vec2 offset = glm::vec2(0.0F)) { return kScreen * 0.5F + offset; }

  void MouseDown(glm::vec2 p) {
    input.InjectMouseButton(0, true, p);
    w.Step();
  }
  void MouseUp(glm::vec2 p) {
    input.InjectMouseButton(0, false, p);
    w.Step();
  }
  void MouseTo(glm::vec2 p) {
    input.InjectMouseMove(p);
    w.Step();
  }
  void Click(glm::vec2 p) {
    MouseDown(p);
    MouseUp(p);
  }

  /// The frame's UI draw data, built now.
  const engine::UiDrawData& Draw() {
    ui.BuildDrawData();
    return ui.DrawData();
  }

  TestWorld w;
  engine::Input& input;
  engine::EventSystem& events;
  engine::UiSystem& ui;
  engine::Canvas* canvas = nullptr;
};

/// Appends "<event>:<object>" for every pointer callback it receives, with a copy of the event data.
class PointerRecorder : public engine::Component,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler,
                        public engine::IPointerClickHandler,
                        public engine::IPointerEnterHandler,
                        public engine::IPointerExitHandler,
                        public engine::IBeginDragHandler,
                        public engine::IDragHandler,
                        public engine::IEndDragHandler {
 public:
  struct Entry {
    std::string what;
    engine::PointerEventData data;
  };
  explicit PointerRecorder(std::vector<Entry>& log) : _log(&log) {}

  void OnPointerDown(engine::PointerEventData& e) override { Record("down", e); }
  void OnPointerUp(engine::PointerEventData& e) override { Record("up", e); }
  void OnPointerClick(engine::PointerEventData& e) override { Record("click", e); }
  void OnPointerEnter(engine::PointerEventData& e) override { Record("enter", e); }
  void OnPointerExit(engine::PointerEventData& e) override { Record("exit", e); }
  void OnBeginDrag(engine::PointerEventData& e) override { Record("beginDrag", e); }
  void OnDrag(engine::PointerEventData& e) override { Record("drag", e); }
  void OnEndDrag(engine::PointerEventData& e) override { Record("endDrag", e); }

 private:
  void Record(const char* what, engine::PointerEventData& e) {
    _log->push_back({std::string(what) + ":" + GetGameObject().Name(), e});
  }
  std::vector<Entry>* _log;
};

/// The object's name, or "(none)".
inline std::string NameOf(const engine::GameObject* obj) { return obj != nullptr ? obj->Name() : "(none)"; }

/// The "what" column of a recording.
inline std::vector<std::string> Names(const std::vector<PointerRecorder::Entry>& log) {
  std::vector<std::string> out;
  for (const auto& e : log) out.push_back(e.what);
  return out;
}

/// Bounding box of a range of vertices, as (min, max).
inline std::pair<glm::vec2, glm::vec2> Bounds(const std::vector<engine::UiVertex>& v, std::size_t first = 0,
                                              std::size_t count = static_cast<std::size_t>(-1)) {
  glm::vec2 lo(1e9F);
  glm::vec2 hi(-1e9F);
  for (std::size_t i = first; i < v.size() && i - first < count; ++i) {
    lo = glm::min(lo, v[i].Position);
    hi = glm::max(hi, v[i].Position);
  }
  return {lo, hi};
}

}  // namespace quendra::test
