#pragma once
// Mouse, touch and keyboard state of the current frame.
//
// Input is fed only through the Inject* calls, by the SDL window in the game
// and by tests directly. Injected events are queued and applied at the next
// OnBeginFrame, so every query reads one consistent state for the whole
// frame and "Down"/"Up" are true for exactly one frame. A press and its
// release (or a touch's Began and Ended) never land in the same frame: the
// later event, and what follows it on the same mouse, key or finger, waits
// for the next frame, so a quick tap is always seen pressed for one frame.
//
// Positions are screen pixels with the origin at the bottom-left, y up.
// Mouse buttons: 0 left, 1 right, 2 middle, 3 and 4 extra. Main thread only.

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

#include "engine/core/System.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace engine {

class Input : public System {
 public:
  /// Number of mouse buttons tracked (0…4).
  static constexpr int kMouseButtonCount = 5;

  Input();
  ~Input() override;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  /// Before every other begin-frame system, so the event system reads this frame's state.
  int Order() const override { return -1000; }
  /// Applies the events injected since the last frame.
  void OnBeginFrame() override;

  // Injection (window and tests) ---------------------------------------------
  /// Queues a mouse button press or release at screenPosition (pixels, origin bottom-left).
  void InjectMouseButton(int button, bool down, glm::vec2 screenPosition);
  /// Queues a mouse move to screenPosition (pixels, origin bottom-left).
  void InjectMouseMove(glm::vec2 screenPosition);
  /// Queues a finger event at screenPosition (pixels, origin bottom-left).
  void InjectTouch(int fingerId, TouchPhase phase, glm::vec2 screenPosition);
  /// Queues a key press or release.
  void InjectKey(KeyCode key, bool down);
  /// Queues the release of every held button and key and cancels every touch (the window calls it on focus loss).
  void InjectReleaseAll();

  // Mouse --------------------------------------------------------------------
  /// True while the button is held.
  bool GetMouseButton(int button) const;
  /// True in the frame the button went down.
  bool GetMouseButtonDown(int button) const;
  /// True in the frame the button went up.
  bool GetMouseButtonUp(int button) const;
  /// Mouse position in screen pixels, origin bottom-left.
  glm::vec2 MousePosition() const { return _mousePosition; }
  /// Mouse movement during this frame, in pixels.
  glm::vec2 MouseDelta() const { return _mouseDelta; }
  /// True once any mouse event has arrived (a touch-only device never has a mouse).
  bool MousePresent() const { return _mousePresent; }

  // Touch --------------------------------------------------------------------
  /// Number of fingers reported this frame (including ones that ended this frame).
  int TouchCount() const { return static_cast<int>(_touches.size()); }
  /// The finger at index (0 ≤ index < TouchCount(), in the order they touched down); a copy.
  Touch GetTouch(int index) const;
  /// Every finger reported this frame.
  const std::vector<Touch>& Touches() const { return _touches; }
  /// When false (the default), only the first finger down is tracked; others are ignored until lifted.
  bool MultiTouchEnabled() const { return _multiTouchEnabled; }
  /// Turns tracking of several fingers on or off (applies to fingers that touch down afterwards).
  void SetMultiTouchEnabled(bool enabled) { _multiTouchEnabled = enabled; }

  // Keyboard -----------------------------------------------------------------
  /// True while the key is held.
  bool GetKey(KeyCode key) const;
  /// True in the frame the key went down.
  bool GetKeyDown(KeyCode key) const;
  /// True in the frame the key went up.
  bool GetKeyUp(KeyCode key) const;
  /// True while any key or mouse button is held.
  bool AnyKey() const;
  /// True in the frame any key or mouse button went down.
  bool AnyKeyDown() const;

  // Cursor -------------------------------------------------------------------
  /// Whether the system cursor should be shown; the window applies it.
  bool CursorVisible() const { return _cursorVisible; }
  /// Shows or hides the system cursor.
  void SetCursorVisible(bool visible) { _cursorVisible = visible; }

 private:
  enum class EventKind : std::uint8_t { MouseButton, MouseMove, Touch, Key };
  struct QueuedEvent {
    EventKind kind = EventKind::MouseMove;
    int code = 0;  // button, finger id or key code
    bool down = false;
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0.0F};
  };
  // Per-frame flags of one button or key.
  struct ButtonState {
    bool held = false;
    bool down = false;
    bool up = false;
    bool changed = false;  // a transition was applied this frame
  };

  static long long ChannelOf(const QueuedEvent& e);
  bool Apply(const QueuedEvent& e);  // false: the event must wait for the next frame
  bool ApplyTouch(const QueuedEvent& e);
  Touch* FindTouch(int fingerId);
  bool IsIgnoredFinger(int fingerId) const;

  std::vector<QueuedEvent> _queue;
  std::vector<QueuedEvent> _applying;
  std::array<ButtonState, kMouseButtonCount> _mouse{};
  std::vector<ButtonState> _keys;
  std::vector<Touch> _touches;
  std::vector<int> _touchChangedThisFrame;  // finger ids that began or ended this frame
  std::vector<int> _ignoredFingers;
  glm::vec2 _mousePosition{0.0F};
  glm::vec2 _mouseDelta{0.0F};
  bool _mousePresent = false;
  bool _multiTouchEnabled = false;
  bool _cursorVisible = true;
};

}  // namespace engine
