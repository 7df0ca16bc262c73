/*
 * Turns the catcher's pointer callbacks into static events that other classes subscribe to.
 * Beginning a drag starts a waiting routine; OnDrag measures the distance and sets
 * _joystickEnabled, which ends the wait and lets its callback raise DragBegin. While input is off,
 * a begun drag is kept in _cachedEvent, and the first drag after switching on announces it. Press
 * state is tracked in both cases.
 */
#include "game/runner/InputController.h"

#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "runtime/CoroutineController.h"

namespace CpiTemplate::Game::Scripts {

using ZelkorCoroutine::CoroutineController;

InputController::InputController() = default;

void InputController::OnAwake() {
  if (auto* input = engine::World::Current().GetSystem<engine::Input>()) input->SetMultiTouchEnabled(_multiTouchEnabled);
}

void InputController::Start() {
  _joystickEnabled = false;
  _idle = false;
  const auto& app = engine::World::Current().GetApplication();
  // Measured once, so ScreenSpace directions refer to the centre of the screen as it was at Start.
  _halfScreen = {static_cast<float>(app.ScreenWidth()) * 0.5F, static_cast<float>(app.ScreenHeight()) * 0.5F};
}

engine::Camera* InputController::MainCamera() {
  // The camera is looked up again when the held one is no longer live.
  if (_mainCamera.GetLive() == nullptr) _mainCamera = engine::Camera::Main();
  return _mainCamera.Get();
}

glm::vec2 InputController::CalculateInputDirection(const engine::PointerEventData& e) const {
  const auto& app = engine::World::Current().GetApplication();
  // On a 1080 by 1920 screen, position (810, 480) gives (270, -480) in ScreenSpace and (0.75,
  // 0.25) in ScaledScreenSpace.
  switch (_inputType) {
    case InputType::LocalJoystick:
      return e.Position() - e.PressPosition();
    case InputType::ScreenSpace:
      return e.Position() - _halfScreen;
    case InputType::ScaledScreenSpace:
      return {e.Position().x / static_cast<float>(app.ScreenWidth()),
              e.Position().y / static_cast<float>(app.ScreenHeight())};
  }
  return {0.0F, 0.0F};
}

void InputController::OnPointerDown(engine::PointerEventData& e) {
  // Raised before IsPressed changes, so handlers still see the state from before the press;
  // OnPointerUp keeps the same order.
  if (_active) PointerDown.Raise(e.PressPosition());
  IsPressed = true;
  Pressed.Raise(true);
}

void InputController::OnPointerUp(engine::PointerEventData& /*e*/) {
  if (_active) PointerUp.Raise();
  // A release before the threshold cancels the wait, so a plain tap raises no DragBegin.
  if (CoroutineController::IsCoroutineRunning(WaitJoystickCoroutineKey)) {
    CoroutineController::StopCoroutine(WaitJoystickCoroutineKey);
  }
  IsPressed = false;
  Pressed.Raise(false);
  _cachedEvent.reset();
}

engine::Routine InputController::WaitForJoystick() {
  while (!_joystickEnabled) co_yield nullptr;
}

void InputController::OnBeginDrag(engine::PointerEventData& e) {
  _dragStart = e.Position();
  // Copied because the callback runs later, when the caller's event may have changed.
  _pendingBegin = e;
  // The controller may be destroyed during the wait, so the callback holds it weakly.
  engine::Weak<InputController> self(this);
  CoroutineController::StartCoroutine(WaitForJoystick(), WaitJoystickCoroutineKey, true, [self](bool isStopped) {
    InputController* controller = self.Get();
    if (controller == nullptr || isStopped || !controller->_pendingBegin) return;
    controller->_idle = false;
    const engine::PointerEventData begin = *controller->_pendingBegin;
    if (controller->_active) {
      DragBegin.Raise(glm::vec3(begin.PressPosition(), 0.0F));
      controller->_lastBeginEvent = begin;
    } else {
      controller->_cachedEvent = begin;
    }
  });
}

void InputController::OnDrag(engine::PointerEventData& e) {
  const float dpi = engine::World::Current().GetApplication().ScreenDpi();
  // At 400 dots per inch the finger must move more than 400 * 0.005 = 2 pixels.
  if (!_joystickEnabled && glm::distance(e.Position(), e.PressPosition()) > dpi * InitialInputTreshold) {
    _joystickEnabled = true;
  }
  // This mode reports before the threshold and _active are consulted for events, so it also runs
  // while input is off.
  if (_inputType == InputType::ScaledScreenSpace) {
    const glm::vec2 d = CalculateInputDirection(e);
    ScaledDragging.Raise(glm::vec3(d, 0.0F));
    return;
  }
  if (_inputType == InputType::LocalJoystick && !_joystickEnabled) return;
  const glm::vec2 d = CalculateInputDirection(e);
  float yaw = 0.0F;
  if (engine::Camera* camera = MainCamera()) yaw = camera->GetTransform().EulerAngles().y;
  // Only the camera's yaw is applied, so the world direction stays horizontal however far the
  // camera looks down.
  const glm::vec3 world = engine::math::Euler(0.0F, yaw, 0.0F) * glm::vec3(d.x, 0.0F, d.y);
  if (_active) {
    // Subscribers get DragBegin before the first Dragging. The press position comes from the
    // current event, as the cached one may be just an empty marker.
    if (_cachedEvent) {
      DragBegin.Raise(glm::vec3(e.PressPosition(), 0.0F));
      _cachedEvent.reset();
    }
    Dragging.Raise(e.Position(), e.Delta());
    DragInProgress.Raise(world, glm::vec3(d, 0.0F));
  }
}

void InputController::OnEndDrag(engine::PointerEventData& e) {
  _joystickEnabled = false;
  _idle = true;
  if (_active) {
    DragEnd.Raise(e);
  } else {
    _cachedEvent.reset();
  }
}

void InputController::Toggle(bool on) {
  _joystickEnabled = false;
  _active = on;
  if (_raycastCatcher != nullptr) _raycastCatcher->SetActive(on);
  // When input comes on under a held finger, the last begun drag is replayed. The marker is set
  // afterwards, since the replay could consume it, and makes the next drag raise DragBegin.
  if (on && IsPressed) {
    if (_lastBeginEvent) {
      engine::PointerEventData replay = *_lastBeginEvent;
      OnDrag(replay);
    }
    _cachedEvent = engine::PointerEventData(nullptr);
  }
  if (CoroutineController::IsCoroutineRunning(WaitJoystickCoroutineKey)) {
    CoroutineController::StopCoroutine(WaitJoystickCoroutineKey);
  }
}

void InputController::Reset() {
  // Cleared before Toggle, and Pressed goes out even if nothing was held.
  IsPressed = false;
  Pressed.Raise(false);
  Toggle(false);
}

void RaycastCatcher::OnPointerDown(engine::PointerEventData& e) {
  // Callbacks that arrive while no controller exists are dropped.
  if (auto* c = InputController::Instance()) c->OnPointerDown(e);
}
void RaycastCatcher::OnPointerUp(engine::PointerEventData& e) {
  if (auto* c = InputController::Instance()) c->OnPointerUp(e);
}
void RaycastCatcher::OnBeginDrag(engine::PointerEventData& e) {
  if (auto* c = InputController::Instance()) c->OnBeginDrag(e);
}
void RaycastCatcher::OnDrag(engine::PointerEventData& e) {
  if (auto* c = InputController::Instance()) c->OnDrag(e);
}
void RaycastCatcher::OnEndDrag(engine::PointerEventData& e) {
  if (auto* c = InputController::Instance()) c->OnEndDrag(e);
}

}  // namespace CpiTemplate::Game::Scripts
