#pragma once
// All touch input of the game: the pointer callbacks of a full-screen,
// invisible raycast catcher become class-wide events — press and release,
// drag begin (once the finger has moved a density-relative distance), drag
// progress in three coordinate conventions, and drag end.

#include <cstdint>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Event.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/PointerEventData.h"
#include "runtime/SingletonBehaviour.h"
#include "runtime/ZelLog.h"

namespace engine {
class Camera;
}

namespace CpiTemplate::Game::Scripts {

/// How a drag position becomes a direction.
enum class InputType : std::int32_t { LocalJoystick = 0, ScreenSpace = 1, ScaledScreenSpace = 2 };

class InputController : public ZelkorUtils::SingletonBehaviour<InputController> {
 public:
  InputController();

  // Scene values.
  InputType _inputType = InputType::LocalJoystick;
  engine::GameObject* _raycastCatcher = nullptr;
  bool _multiTouchEnabled = false;

  /// Key of the routine that waits for the drag threshold.
  std::string WaitJoystickCoroutineKey = "WaitForJoystick";
  /// Fraction of the screen density (dots per inch) a finger must move before a drag counts.
  static constexpr float InitialInputTreshold = 0.005F;

  /// True from pointer down to pointer up.
  static inline bool IsPressed = false;
  /// Every pointer down (true) and up (false), also while input is off.
  static inline engine::Event<bool> Pressed;
  /// Pointer down with the press position in pixels, while input is on.
  static inline engine::Event<glm::vec2> PointerDown;
  /// Pointer up, while input is on.
  static inline engine::Event<> PointerUp;
  /// A drag passed the threshold: (press x, press y, 0).
  static inline engine::Event<glm::vec3> DragBegin;
  /// Each drag callback past the threshold: position and delta in pixels.
  static inline engine::Event<glm::vec2, glm::vec2> Dragging;
  /// Each drag callback in ScaledScreenSpace mode: (x, y, 0).
  static inline engine::Event<glm::vec3> ScaledDragging;
  /// Each drag callback past the threshold: the world direction and (x, y, 0).
  static inline engine::Event<glm::vec3, glm::vec3> DragInProgress;
  /// The drag ended.
  static inline engine::Event<const engine::PointerEventData&> DragEnd;

  /// True when no drag is in progress.
  bool Idle() const { return _idle; }
  /// Switches input on or off.
  void Toggle(bool on);
  /// Clears the press state and switches input off.
  void Reset();
  /// The direction of a drag event, by InputType.
  glm::vec2 CalculateInputDirection(const engine::PointerEventData& eventData) const;
  /// The main camera (looked up on first use).
  engine::Camera* MainCamera();

  // Pointer callbacks from the raycast catcher, in this order.
  void OnBeginDrag(engine::PointerEventData& eventData);
  void OnEndDrag(engine::PointerEventData& eventData);
  void OnDrag(engine::PointerEventData& eventData);
  void OnPointerDown(engine::PointerEventData& eventData);
  void OnPointerUp(engine::PointerEventData& eventData);

 protected:
  void OnAwake() override;
  void Start() override;

 private:
  engine::Routine WaitForJoystick();

  engine::Weak<engine::Camera> _mainCamera;
  bool _active = true;
  glm::vec2 _dragStart{0.0F};
  glm::vec2 _halfScreen{0.0F};
  bool _joystickEnabled = false;
  bool _idle = false;
  std::optional<engine::PointerEventData> _cachedEvent;
  std::optional<engine::PointerEventData> _lastBeginEvent;
  std::optional<engine::PointerEventData> _pendingBegin;
  ZelkorLog::ZelLog _log{"InputController", ZelkorLog::DebugLevels::Info};
};

/// Sits on the raycast catcher image and hands its pointer callbacks to the InputController.
class RaycastCatcher : public engine::Component,
                       public engine::IPointerDownHandler,
                       public engine::IPointerUpHandler,
                       public engine::IBeginDragHandler,
                       public engine::IDragHandler,
                       public engine::IEndDragHandler {
 public:
  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void OnBeginDrag(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnEndDrag(engine::PointerEventData& e) override;
};

}  // namespace CpiTemplate::Game::Scripts
