#pragma once
// The state of one pointer (the mouse, or one finger) that the event system
// hands to pointer handlers. A plain value: handlers may copy it and keep it
// (object references inside read null once the objects are gone).
// Positions and deltas are screen pixels, origin bottom-left.

#include <glm/vec2.hpp>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/RaycastResult.h"

namespace engine {

class EventSystem;

/// The mouse button a pointer event is for (touches report Left).
enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

class PointerEventData {
 public:
  /// Pointer id of the left mouse button; fingers use their finger id (0 and up).
  static constexpr int kMousePointerId = -1;

  /// A fresh event for the given event system (may be null).
  explicit PointerEventData(EventSystem* eventSystem = nullptr) : _eventSystem(eventSystem) {}

  /// The event system that made this event, or null.
  EventSystem* GetEventSystem() const { return _eventSystem; }

  /// The mouse (kMousePointerId) or the finger id.
  int PointerId() const { return _pointerId; }
  void SetPointerId(int id) { _pointerId = id; }
  /// Current position in pixels.
  glm::vec2 Position() const { return _position; }
  void SetPosition(glm::vec2 position) { _position = position; }
  /// Movement since the previous frame, in pixels.
  glm::vec2 Delta() const { return _delta; }
  void SetDelta(glm::vec2 delta) { _delta = delta; }
  /// Where the pointer went down, in pixels.
  glm::vec2 PressPosition() const { return _pressPosition; }
  void SetPressPosition(glm::vec2 position) { _pressPosition = position; }
  /// The mouse button (Left for touches).
  PointerButton Button() const { return _button; }
  void SetButton(PointerButton button) { _button = button; }
  /// Presses in quick succession on the same object (1 for a single click).
  int ClickCount() const { return _clickCount; }
  void SetClickCount(int count) { _clickCount = count; }
  /// Real time of the last press, in seconds since start.
  float ClickTime() const { return _clickTime; }
  void SetClickTime(float seconds) { _clickTime = seconds; }
  /// True between begin-drag and end-drag.
  bool IsDragging() const { return _dragging; }
  void SetDragging(bool dragging) { _dragging = dragging; }
  /// True while a release would still click (cleared when a drag takes the press over).
  bool EligibleForClick() const { return _eligibleForClick; }
  void SetEligibleForClick(bool eligible) { _eligibleForClick = eligible; }
  /// When false a drag begins with the first movement, ignoring the threshold.
  bool UseDragThreshold() const { return _useDragThreshold; }
  void SetUseDragThreshold(bool use) { _useDragThreshold = use; }
  /// True when the pointer moved this frame.
  bool IsPointerMoving() const { return _delta.x != 0.0F || _delta.y != 0.0F; }

  /// The object the pointer is over (the one that received the last enter), or null.
  GameObject* PointerEnter() const { return _pointerEnter.Get(); }
  void SetPointerEnter(GameObject* obj) { _pointerEnter = obj; }
  /// The object that received the press (pointer down, or the click handler when nothing handles down), or null.
  GameObject* PointerPress() const { return _pointerPress.Get(); }
  void SetPointerPress(GameObject* obj) { _pointerPress = obj; }
  /// The object that was hit at the press, handler or not.
  GameObject* RawPointerPress() const { return _rawPointerPress.Get(); }
  void SetRawPointerPress(GameObject* obj) { _rawPointerPress = obj; }
  /// The click handler chosen at the press; a release over the same handler clicks.
  GameObject* PointerClick() const { return _pointerClick.Get(); }
  void SetPointerClick(GameObject* obj) { _pointerClick = obj; }
  /// The object that receives the drag events, or null.
  GameObject* PointerDrag() const { return _pointerDrag.Get(); }
  void SetPointerDrag(GameObject* obj) { _pointerDrag = obj; }
  /// The last object pressed (for counting clicks).
  GameObject* LastPress() const { return _lastPress.Get(); }
  void SetLastPress(GameObject* obj) { _lastPress = obj; }
  /// What the pointer is over this frame.
  const RaycastResult& PointerCurrentRaycast() const { return _currentRaycast; }
  void SetPointerCurrentRaycast(RaycastResult hit) { _currentRaycast = std::move(hit); }
  /// What the pointer was over when it went down.
  const RaycastResult& PointerPressRaycast() const { return _pressRaycast; }
  void SetPointerPressRaycast(RaycastResult hit) { _pressRaycast = std::move(hit); }
  /// Every object that received enter and not yet exit, innermost first.
  std::vector<Weak<GameObject>>& Hovered() { return _hovered; }
  const std::vector<Weak<GameObject>>& Hovered() const { return _hovered; }

  /// Marks the event as handled.
  void Use() { _used = true; }
  /// True once a handler called Use (reset before each callback).
  bool Used() const { return _used; }
  /// Clears the used mark.
  void Reset() { _used = false; }

 private:
  EventSystem* _eventSystem = nullptr;
  Weak<GameObject> _pointerEnter;
  Weak<GameObject> _pointerPress;
  Weak<GameObject> _rawPointerPress;
  Weak<GameObject> _pointerClick;
  Weak<GameObject> _pointerDrag;
  Weak<GameObject> _lastPress;
  RaycastResult _currentRaycast;
  RaycastResult _pressRaycast;
  std::vector<Weak<GameObject>> _hovered;
  glm::vec2 _position{0.0F};
  glm::vec2 _delta{0.0F};
  glm::vec2 _pressPosition{0.0F};
  float _clickTime = 0.0F;
  int _pointerId = kMousePointerId;
  int _clickCount = 0;
  PointerButton _button = PointerButton::Left;
  bool _dragging = false;
  bool _eligibleForClick = false;
  bool _useDragThreshold = true;
  bool _used = false;
};

}  // namespace engine
