#pragma once
// Routes the pointer to the UI: every frame, right after Input, it hit-tests
// the mouse (button 0) or the touches against the raycast-target graphics of
// all canvases (topmost first: canvas sorting order, then drawing order;
// CanvasGroups with blocksRaycasts off, masks, inactive objects and graphics
// with raycastTarget off are skipped) and calls the handlers of
// EventInterfaces.h:
//
//   move:     exit / enter along the hovered chain (a finger enters when it touches)
//   press:    pointer down
//   drag:     begin drag once the pointer moved PixelDragThreshold pixels from
//             the press, then drag on every movement
//   release:  pointer up (to the pressed object), click (when released over the
//             click handler that was pressed), end drag, exit (touch)
//
// Touches take precedence over the mouse in a frame that has any; with
// Input's multi-touch off only the first finger exists. Callbacks run during
// OnBeginFrame, before components' Update. Main thread only.

#include <glm/vec2.hpp>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/System.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RaycastResult.h"

namespace engine {

class Input;
class World;
namespace detail {
struct UiDrawItem;
}

class EventSystem : public System {
 public:
  /// Presses closer together than this (seconds of real time) on one object count up ClickCount.
  static constexpr float kMultiClickTime = 0.3F;

  /// Belongs to the current World.
  EventSystem();
  ~EventSystem() override;
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  /// Right after Input.
  int Order() const override { return -900; }
  /// Processes this frame's pointer state.
  void OnBeginFrame() override;

  /// Distance in pixels a pointer must move from its press before a drag begins (default 10).
  int PixelDragThreshold() const { return _dragThreshold; }
  /// Sets the drag threshold (negative values count as 0).
  void SetPixelDragThreshold(int pixels) { _dragThreshold = pixels < 0 ? 0 : pixels; }
  /// When false, no pointer events are sent (the pointer state is dropped).
  bool SendPointerEvents() const { return _sendPointerEvents; }
  void SetSendPointerEvents(bool send);

  /// True when the mouse or any finger is over a raycast-target graphic.
  bool IsPointerOverGameObject() const;
  /// True when that pointer (PointerEventData::kMousePointerId or a finger id) is over a raycast-target graphic.
  bool IsPointerOverGameObject(int pointerId) const;
  /// Every raycast-target graphic under the screen point (pixels), topmost first.
  std::vector<RaycastResult> RaycastAll(glm::vec2 screenPoint);
  /// The state of a tracked pointer, or null.
  const PointerEventData* GetPointerData(int pointerId) const;

 private:
  PointerEventData& Pointer(int pointerId, bool& created);
  RaycastResult RaycastTop(glm::vec2 screenPoint);
  void Raycast(glm::vec2 screenPoint, std::vector<RaycastResult>& out, bool firstOnly);
  void ProcessMouse(const Input& input);
  bool ProcessTouches(const Input& input);
  void ProcessPress(PointerEventData& data, bool pressed, bool released, bool touch, bool canceled);
  void ProcessDrag(PointerEventData& data);
  void HandleEnterExit(PointerEventData& data, GameObject* newEnter);
  void ReleaseAll();

  World& _world;
  std::map<int, std::unique_ptr<PointerEventData>> _pointers;
  std::vector<detail::UiDrawItem> _items;
  int _dragThreshold = 10;
  bool _sendPointerEvents = true;
};

}  // namespace engine
