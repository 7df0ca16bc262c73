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
//
// Recording and playback: a recorder hears every injected event in the frame
// it is first taken up, in injection order; a playback source hands over the
// events of each frame instead of live injection, which it then ignores. Fed
// the recorded events frame by frame, the input reaches the same states in
// the same frames. Live input can also be blocked (a debug overlay owns it
// while open): held buttons, keys and fingers are released once, and later
// injections are dropped until it is unblocked.

#include <array>
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <vector>

#include "engine/core/System.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace engine {

/// What an injected input event is.
enum class InputEventKind : std::uint8_t { MouseButton, MouseMove, Touch, Key };

/// One injected input event, as queued, recorded and played back.
struct InputEvent {
  /// What the event is.
  InputEventKind kind = InputEventKind::MouseMove;
  /// Mouse button, finger id or key code; 0 for a mouse move.
  int code = 0;
  /// Pressed (true) or released, for buttons and keys.
  bool down = false;
  /// Finger phase, for touches.
  TouchPhase phase = TouchPhase::Began;
  /// Screen pixels, origin bottom-left (unused for keys).
  glm::vec2 position{0.0F};

  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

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

  // Recording, playback and blocking -------------------------------------------
  /// Hears each injected event once, at the begin-frame that first takes it up; null stops recording.
  void SetRecorder(std::function<void(const InputEvent&)> recorder) { _recorder = std::move(recorder); }
  /// While set, live injection is ignored and source appends the events of each frame; null ends playback.
  void SetPlayback(std::function<void(std::vector<InputEvent>&)> source) { _playback = std::move(source); }
  /// True while a playback source feeds the input.
  bool PlaybackActive() const { return static_cast<bool>(_playback); }
  /// Blocks (true) or unblocks live input; blocking releases everything held once.
  void SetLiveInputBlocked(bool blocked);
  /// True while live input is blocked.
  bool LiveInputBlocked() const { return _liveBlocked; }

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
  using EventKind = InputEventKind;
  using QueuedEvent = InputEvent;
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
  void Queue(const QueuedEvent& e);

  std::vector<QueuedEvent> _queue;
  std::vector<QueuedEvent> _applying;
  std::array<ButtonState, kMouseButtonCount> _mouse{};
  std::vector<ButtonState> _keys;
  std::vector<Touch> _touches;
  std::vector<int> _touchChangedThisFrame;  // finger ids that began or ended this frame
  std::vector<int> _ignoredFingers;
  std::size_t _waitingCount = 0;  // events at the queue's front that waited from the last frame
  std::function<void(const InputEvent&)> _recorder;
  std::function<void(std::vector<InputEvent>&)> _playback;
  bool _liveBlocked = false;
  glm::vec2 _mousePosition{0.0F};
  glm::vec2 _mouseDelta{0.0F};
  bool _mousePresent = false;
  bool _multiTouchEnabled = false;
  bool _cursorVisible = true;
};

}  // namespace engine
