/*
 * Turns each frame's touch or mouse state into handler calls. A raycast picks the topmost hit for
 * a pointer, ProcessPress handles press and release, HandleEnterExit keeps the hovered chain
 * current, and ProcessDrag turns movement into drag callbacks. What must survive between frames,
 * such as the press target and the hovered chain, lives in one PointerEventData per pointer id.
 * Position and raycast result must be stored there before the other steps run, because they read
 * them from it.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/ui/detail/UiTraversal.h"
#include "engine/input/Input.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Graphic.h"

namespace engine {
namespace {

// All four edges count as inside, so on an edge shared by two graphics both contain the point and
// drawing order decides.
bool ContainsInclusive(const Rect& r, glm::vec2 p) {
  return p.x >= r.X && p.x <= r.X + r.Width && p.y >= r.Y && p.y <= r.Y + r.Height;
}

// The nearest object that is g or above both a and b, or null.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
  if (a == nullptr || b == nullptr) return nullptr;
  // Walking up from a innermost first makes the first match the lowest shared ancestor. It is a
  // itself when b lies below a.
  for (Transform* ta = &a->GetTransform(); ta != nullptr; ta = ta->Parent()) {
    for (Transform* tb = &b->GetTransform(); tb != nullptr; tb = tb->Parent()) {
      if (ta == tb) return &ta->GetGameObject();
    }
  }
  return nullptr;
}

// Execute ignores a null target, so callers pass results such as PointerPress() unchecked. Reset
// runs before each handler, not once per object.
template <class H, class Method>
void Send(GameObject* target, PointerEventData& data, Method method) {
  ExecuteEvents::Execute<H>(target, [&](H& handler) {
    data.Reset();
    (handler.*method)(data);
  });
}

}  // namespace

EventSystem::EventSystem() : _world(World::Current()) {}

// Defined here because the header only forward-declares UiDrawItem, and destroying _items needs
// the full type.
EventSystem::~EventSystem() = default;

void EventSystem::SetSendPointerEvents(bool send) {
  if (send == _sendPointerEvents) return;
  // Pressed objects get their pointer up and hovered ones their exit now, since OnBeginFrame does
  // nothing once the flag is off.
  if (!send) ReleaseAll();
  _sendPointerEvents = send;
}

// Finds or creates the state for an id. When created is true there is no earlier position, so
// callers must not derive a delta from it.
PointerEventData& EventSystem::Pointer(int pointerId, bool& created) {
  auto& slot = _pointers[pointerId];
  created = !slot;
  if (created) {
    slot = std::make_unique<PointerEventData>(this);
    slot->SetPointerId(pointerId);
  }
  return *slot;
}

const PointerEventData* EventSystem::GetPointerData(int pointerId) const {
  const auto it = _pointers.find(pointerId);
  return it != _pointers.end() ? it->second.get() : nullptr;
}

bool EventSystem::IsPointerOverGameObject() const {
  return std::any_of(_pointers.begin(), _pointers.end(),
                     [](const auto& entry) { return entry.second->PointerCurrentRaycast().IsValid(); });
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  const PointerEventData* data = GetPointerData(pointerId);
  return data != nullptr && data->PointerCurrentRaycast().IsValid();
}

void EventSystem::Raycast(glm::vec2 screenPoint, std::vector<RaycastResult>& out, bool firstOnly) {
  // Collected for every raycast rather than once per frame, since handlers run between the
  // raycasts of different touches and may change the scene.
  detail::UiTraversal::Collect(_world.GetScene(), _items);
  // What is drawn last lies on top, so the list is walked backwards. Testing before decrementing
  // keeps the unsigned index from wrapping: three items give 2, 1, 0, and an empty list gives
  // none.
  for (std::size_t k = _items.size(); k-- > 0;) {
    const detail::UiDrawItem& item = _items[k];
    Graphic* graphic = item.graphic;
    if (!graphic->RaycastTarget() || !item.blocksRaycasts) continue;
    if (item.clipped && !ContainsInclusive(item.clip, screenPoint)) continue;
    // The clip is tested in screen space, but the rectangle in the graphic's own space, so a
    // rotated graphic is hit by its real shape and not by its bounding box.
    const auto local = detail::UiTraversal::ScreenToLocal(item.localToScreen, screenPoint);
    if (!local || !ContainsInclusive(item.localRect, *local) || !graphic->IsRaycastLocationValid(*local)) continue;
    RaycastResult hit;
    hit.HitObject = &graphic->GetGameObject();
    hit.HitGraphic = graphic;
    hit.ScreenPosition = screenPoint;
    hit.SortingOrder = item.sortingOrder;
    hit.Depth = static_cast<int>(k);
    out.push_back(std::move(hit));
    if (firstOnly) return;
  }
}

std::vector<RaycastResult> EventSystem::RaycastAll(glm::vec2 screenPoint) {
  std::vector<RaycastResult> hits;
  Raycast(screenPoint, hits, false);
  return hits;
}

RaycastResult EventSystem::RaycastTop(glm::vec2 screenPoint) {
  std::vector<RaycastResult> hits;
  Raycast(screenPoint, hits, true);
  if (hits.empty()) {
    RaycastResult none;
    none.ScreenPosition = screenPoint;
    return none;
  }
  return hits.front();
}

void EventSystem::OnBeginFrame() {
  if (!_sendPointerEvents) return;
  const Input* input = _world.GetSystem<Input>();
  if (input == nullptr) return;
  // ProcessTouches must run even when no finger is down, because it also releases fingers that
  // vanished. The mouse is handled only when it returns false.
  if (!ProcessTouches(*input) && input->MousePresent()) ProcessMouse(*input);
}

void EventSystem::ProcessMouse(const Input& input) {
  bool created = false;
  PointerEventData& data = Pointer(PointerEventData::kMousePointerId, created);
  const glm::vec2 position = input.MousePosition();
  data.SetDelta(created ? glm::vec2(0.0F) : position - data.Position());
  data.SetPosition(position);
  data.SetButton(PointerButton::Left);
  data.SetPointerCurrentRaycast(RaycastTop(position));
  // Hover first: a press where the mouse just arrived enters the object before it goes down.
  HandleEnterExit(data, data.PointerCurrentRaycast().HitObject.Get());
  ProcessPress(data, input.GetMouseButtonDown(0), input.GetMouseButtonUp(0), false, false);
  ProcessDrag(data);
}

bool EventSystem::ProcessTouches(const Input& input) {
  const auto& touches = input.Touches();
  // Fingers that vanished without an end (input reset) are released here.
  for (auto it = _pointers.begin(); it != _pointers.end();) {
    const int id = it->first;
    // Negative ids are not fingers, so they are kept without looking for a matching touch.
    const bool present =
        id < 0 || std::any_of(touches.begin(), touches.end(), [&](const Touch& t) { return t.FingerId == id; });
    if (present) {
      ++it;
      continue;
    }
    PointerEventData& data = *it->second;
    // The empty raycast leaves ProcessPress with nothing under the pointer, and canceled is set,
    // so the object gets its up, end drag and exit calls but no click.
    data.SetPointerCurrentRaycast(RaycastResult{});
    ProcessPress(data, false, true, true, true);
    it = _pointers.erase(it);
  }
  for (const Touch& touch : touches) {
    const bool pressed = touch.Phase == TouchPhase::Began;
    const bool canceled = touch.Phase == TouchPhase::Canceled;
    const bool released = canceled || touch.Phase == TouchPhase::Ended;
    bool created = false;
    PointerEventData& data = Pointer(touch.FingerId, created);
    data.SetDelta(created || pressed ? glm::vec2(0.0F) : touch.Position - data.Position());
    data.SetPosition(touch.Position);
    data.SetButton(PointerButton::Left);
    data.SetPointerCurrentRaycast(RaycastTop(touch.Position));
    ProcessPress(data, pressed, released, true, canceled);
    if (released) {
      // data refers to the erased entry and must not be used after this. ProcessPress has already
      // sent the exits.
      _pointers.erase(touch.FingerId);
    } else {
      HandleEnterExit(data, data.PointerCurrentRaycast().HitObject.Get());
      ProcessDrag(data);
    }
  }
  return !touches.empty();
}

// One call may carry both a press and a release, when a button goes down and up within a frame.
// The press is handled first, so the click still happens. canceled suppresses the click but not
// pointer up or end drag.
void EventSystem::ProcessPress(PointerEventData& data, bool pressed, bool released, bool touch, bool canceled) {
  GameObject* current = data.PointerCurrentRaycast().HitObject.Get();
  if (pressed) {
    data.SetEligibleForClick(true);
    data.SetDelta(glm::vec2(0.0F));
    data.SetDragging(false);
    data.SetUseDragThreshold(true);
    data.SetPressPosition(data.Position());
    data.SetPointerPressRaycast(data.PointerCurrentRaycast());
    // A finger has no hover before it touches: it enters what it touches.
    if (touch && data.PointerEnter() != current) HandleEnterExit(data, current);

    GameObject* newPressed = ExecuteEvents::GetEventHandler<IPointerDownHandler>(current);
    Send<IPointerDownHandler>(newPressed, data, &IPointerDownHandler::OnPointerDown);
    GameObject* newClick = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
    // Without a down handler the click handler counts as the pressed object, so repeated presses
    // and the takeover check in ProcessDrag also work for objects that only take clicks.
    if (newPressed == nullptr) newPressed = newClick;

    const float now = _world.GetTime().UnscaledTime();
    // Each press is compared with the one before, not with the first: mouse presses at 1.0, 1.2
    // and 1.4 s on one object count 1, 2, 3, and one at 1.8 s starts again at 1.
    if (newPressed != nullptr && newPressed == data.LastPress() && now - data.ClickTime() < kMultiClickTime) {
      data.SetClickCount(data.ClickCount() + 1);
    } else {
      data.SetClickCount(1);
    }
    data.SetClickTime(now);
    data.SetPointerPress(newPressed);
    data.SetRawPointerPress(current);
    data.SetPointerClick(newClick);
    data.SetLastPress(newPressed);
    // Chosen at press time, so the drag stays with this object wherever the pointer goes.
    data.SetPointerDrag(ExecuteEvents::GetEventHandler<IDragHandler>(current));
  }
  if (released) {
    Send<IPointerUpHandler>(data.PointerPress(), data, &IPointerUpHandler::OnPointerUp);
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
    GameObject* pressedClick = data.PointerClick();
    // Handlers are compared, not hit objects: pressing a button's label and releasing on its icon
    // both resolve to the button and click it. ProcessDrag clears EligibleForClick when another
    // object takes over.
    if (!canceled && pressedClick != nullptr && pressedClick == clickHandler && data.EligibleForClick()) {
      Send<IPointerClickHandler>(pressedClick, data, &IPointerClickHandler::OnPointerClick);
    }
    // The dragging flag is cleared only further down, so up and click handlers can still see that
    // a drag was under way.
    if (data.PointerDrag() != nullptr && data.IsDragging()) {
      Send<IEndDragHandler>(data.PointerDrag(), data, &IEndDragHandler::OnEndDrag);
    }
    data.SetEligibleForClick(false);
    data.SetPointerPress(nullptr);
    data.SetRawPointerPress(nullptr);
    data.SetPointerClick(nullptr);
    data.SetDragging(false);
    data.SetPointerDrag(nullptr);
    // A lifted finger leaves everything; the mouse stays over what it is over.
    HandleEnterExit(data, touch ? nullptr : current);
  }
}

void EventSystem::ProcessDrag(PointerEventData& data) {
  if (!data.IsPointerMoving() || data.PointerDrag() == nullptr) return;
  if (!data.IsDragging()) {
    const glm::vec2 moved = data.Position() - data.PressPosition();
    const auto threshold = static_cast<float>(_dragThreshold);
    // Squared lengths avoid a square root. With a threshold of 10, a move of (6, 8) gives 100 and
    // starts the drag, while (6, 7) gives 85 and does not.
    if (!data.UseDragThreshold() || moved.x * moved.x + moved.y * moved.y >= threshold * threshold) {
      // The movement that starts the drag also reaches the end of this method, so OnBeginDrag is
      // followed by a first OnDrag at once.
      Send<IBeginDragHandler>(data.PointerDrag(), data, &IBeginDragHandler::OnBeginDrag);
      data.SetDragging(true);
    }
  }
  if (!data.IsDragging()) return;
  // A drag taken over by another object (a list behind a button) ends the press: no click follows.
  if (data.PointerPress() != data.PointerDrag()) {
    // PointerPress becomes null below, so later movements and the release send no second pointer
    // up.
    Send<IPointerUpHandler>(data.PointerPress(), data, &IPointerUpHandler::OnPointerUp);
    data.SetEligibleForClick(false);
    data.SetPointerPress(nullptr);
    data.SetRawPointerPress(nullptr);
  }
  Send<IDragHandler>(data.PointerDrag(), data, &IDragHandler::OnDrag);
}

// Moves the hover to newEnter and calls only objects whose state changes. Going from A to its
// sibling B under a shared panel, A exits and B enters, while the panel and its ancestors hear
// nothing.
void EventSystem::HandleEnterExit(PointerEventData& data, GameObject* newEnter) {
  auto& hovered = data.Hovered();
  if (newEnter == nullptr || data.PointerEnter() == nullptr) {
    // The list is emptied before the callbacks run, so the copy holds the objects still to be
    // notified.
    const auto leaving = hovered;
    hovered.clear();
    for (const auto& obj : leaving) Send<IPointerExitHandler>(obj.Get(), data, &IPointerExitHandler::OnPointerExit);
    if (newEnter == nullptr) {
      data.SetPointerEnter(nullptr);
      return;
    }
  }
  if (data.PointerEnter() == newEnter) return;

  // Null when nothing was entered before or the two share no ancestor; both walks below then run
  // up to the topmost parent.
  GameObject* root = CommonRoot(data.PointerEnter(), newEnter);
  // Leave the old chain up to (not including) the common root, innermost first.
  if (GameObject* old = data.PointerEnter()) {
    for (Transform* t = &old->GetTransform(); t != nullptr; t = t->Parent()) {
      GameObject* obj = &t->GetGameObject();
      if (obj == root) break;
      std::erase_if(hovered, [&](const Weak<GameObject>& h) { return h.Get() == obj || h.Get() == nullptr; });
      Send<IPointerExitHandler>(obj, data, &IPointerExitHandler::OnPointerExit);
    }
  }
  data.SetPointerEnter(newEnter);
  for (Transform* t = &newEnter->GetTransform(); t != nullptr; t = t->Parent()) {
    GameObject* obj = &t->GetGameObject();
    // When newEnter is an ancestor of the old object, it is the root itself. The loop stops at
    // once, since it was entered earlier.
    if (obj == root) break;
    hovered.emplace_back(obj);
    Send<IPointerEnterHandler>(obj, data, &IPointerEnterHandler::OnPointerEnter);
  }
}

void EventSystem::ReleaseAll() {
  for (auto& [id, data] : _pointers) {
    data->SetPointerCurrentRaycast(RaycastResult{});
    // An id of 0 or more marks a finger.
    if (data->PointerPress() != nullptr || data->IsDragging()) ProcessPress(*data, false, true, id >= 0, true);
    // Needed for pointers that only hover. After ProcessPress the chain is already empty and this
    // sends nothing.
    HandleEnterExit(*data, nullptr);
  }
  _pointers.clear();
}

}  // namespace engine
