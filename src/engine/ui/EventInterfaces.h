#pragma once
// The pointer callbacks a component receives by implementing these
// interfaces. The event system delivers each callback to the hit object or,
// when it has no handler of that kind, to its nearest ancestor that has one;
// only active and enabled components receive callbacks. Enter and exit go to
// every object along the hovered chain instead. The event data is owned by
// the event system and changes after the callback: copy it to keep it.
// (These one-method interfaces share a header, like the engine's others.)

namespace engine {

class PointerEventData;

/// Receives a press on the object.
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  /// The pointer went down over this object.
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

/// Receives the release of a press that this object received.
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  /// The pointer that pressed this object was released (anywhere).
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

/// Receives clicks: press and release over the same handler.
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  /// A press that began on this handler was released on it.
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

/// Receives the pointer coming over the object or one of its descendants.
class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  /// The pointer came over this object.
  virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};

/// Receives the pointer leaving the object and its descendants.
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  /// The pointer left this object.
  virtual void OnPointerExit(PointerEventData& eventData) = 0;
};

/// Receives the start of a drag, once the pointer moved past the drag threshold.
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  /// A drag of this object started.
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};

/// Receives every movement of a drag.
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  /// The dragging pointer moved.
  virtual void OnDrag(PointerEventData& eventData) = 0;
};

/// Receives the end of a drag.
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  /// The dragging pointer was released.
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

}  // namespace engine
