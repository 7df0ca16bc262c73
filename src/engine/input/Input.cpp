/*
 * Turns injected events into a state that stays fixed for a whole frame. The Inject* calls pass
 * through Queue, which drops them during playback or blocking; OnBeginFrame then resets the
 * one-frame flags and offers each event to Apply. An event that would hide an earlier transition
 * is refused and returns to the front of the queue for the next frame. The getters only read what
 * was applied, so an injection shows no effect until the next OnBeginFrame.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/Log.h"

namespace engine {
namespace {

bool ValidButton(int button) { return button >= 0 && button < Input::kMouseButtonCount; }

// Code 0 is not accepted as a key; the upper bound keeps the code a valid index into _keys.
bool ValidKey(KeyCode key) {
  const int k = static_cast<int>(key);
  return k > 0 && k < kKeyCodeCount;
}

bool Contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

// One entry per key code, including the unused 0, so a code serves directly as the index.
Input::Input() : _keys(static_cast<std::size_t>(kKeyCodeCount)) {}

Input::~Input() = default;

void Input::InjectMouseButton(int button, bool down, glm::vec2 screenPosition) {
  if (!ValidButton(button)) {
    Log::Format(LogChannel::Warning, "[Input] mouse button {0} ignored (0…4 are tracked)", button);
    return;
  }
  Queue({EventKind::MouseButton, button, down, TouchPhase::Began, screenPosition});
}

void Input::InjectMouseMove(glm::vec2 screenPosition) {
  Queue({EventKind::MouseMove, 0, false, TouchPhase::Began, screenPosition});
}

void Input::InjectTouch(int fingerId, TouchPhase phase, glm::vec2 screenPosition) {
  Queue({EventKind::Touch, fingerId, false, phase, screenPosition});
}

void Input::InjectKey(KeyCode key, bool down) {
  if (!ValidKey(key)) {
    Log::Format(LogChannel::Warning, "[Input] key code {0} ignored", static_cast<int>(key));
    return;
  }
  Queue({EventKind::Key, static_cast<int>(key), down, TouchPhase::Began, {}});
}

// Events arriving during playback or blocking are discarded, not held back for later.
void Input::Queue(const QueuedEvent& e) {
  if (_playback || _liveBlocked) return;
  _queue.push_back(e);
}

void Input::SetLiveInputBlocked(bool blocked) {
  if (blocked == _liveBlocked) return;
  // The releases have to be queued before the flag is set, because Queue would drop them
  // afterwards. They take effect at the next OnBeginFrame.
  if (blocked) InjectReleaseAll();
  _liveBlocked = blocked;
}

// Works from the applied state and only queues events, so _touches does not change during the
// loop. Fingers that already ended this frame are skipped, as they leave the list at the next
// frame anyway.
void Input::InjectReleaseAll() {
  for (int b = 0; b < kMouseButtonCount; ++b) {
    if (_mouse[static_cast<std::size_t>(b)].held) InjectMouseButton(b, false, _mousePosition);
  }
  for (std::size_t k = 0; k < _keys.size(); ++k) {
    if (_keys[k].held) InjectKey(static_cast<KeyCode>(k), false);
  }
  for (const Touch& t : _touches) {
    if (t.Phase != TouchPhase::Ended && t.Phase != TouchPhase::Canceled) {
      InjectTouch(t.FingerId, TouchPhase::Canceled, t.Position);
    }
  }
}

void Input::OnBeginFrame() {
  // Only the one-frame flags are reset; held lasts until a release is applied.
  for (auto& b : _mouse) b.down = b.up = b.changed = false;
  for (auto& k : _keys) k.down = k.up = k.changed = false;
  // Ended and canceled touches stayed listed for one full frame so that readers could see them,
  // and are removed now. The remaining ones start as Stationary with no movement until an event
  // says otherwise.
  std::erase_if(_touches,
                [](const Touch& t) { return t.Phase == TouchPhase::Ended || t.Phase == TouchPhase::Canceled; });
  for (Touch& t : _touches) {
    t.Phase = TouchPhase::Stationary;
    t.DeltaPosition = glm::vec2(0.0F);
  }
  _touchChangedThisFrame.clear();
  _mouseDelta = glm::vec2(0.0F);

  // Events injected by handlers while this frame is applied belong to the next frame.
  _applying.swap(_queue);
  _queue.clear();
  if (_playback) {
    _applying.resize(_waitingCount);  // anything live slipped in before playback began is dropped
    _playback(_applying);
  }
  if (_recorder) {
    // Events that waited were already recorded in the frame that first took them up. With 2
    // waiting and 3 new ones, only indices 2 to 4 are recorded.
    for (std::size_t i = _waitingCount; i < _applying.size(); ++i) _recorder(_applying[i]);
  }
  // Once an event of a channel (the mouse, one key, one finger) waits, the rest of that channel
  // waits behind it, so every channel keeps its order; other channels go on.
  std::vector<QueuedEvent> waiting;
  std::vector<long long> blocked;
  for (const QueuedEvent& e : _applying) {
    const long long channel = ChannelOf(e);
    // Given left down, left up and a mouse move, the down is applied, the up is refused and blocks
    // channel 0, and the move waits without being tried. A key event after them is still applied.
    if (std::find(blocked.begin(), blocked.end(), channel) != blocked.end() || !Apply(e)) {
      if (std::find(blocked.begin(), blocked.end(), channel) == blocked.end()) blocked.push_back(channel);
      waiting.push_back(e);
    }
  }
  // Waiting events go ahead of anything queued while this frame was applied, which keeps the order
  // within each channel. Their count marks where the new events start next time.
  _queue.insert(_queue.begin(), waiting.begin(), waiting.end());
  _waitingCount = waiting.size();
  _applying.clear();
}

// Gives each channel its own number: the mouse is 0, key code 5 is 6, and fingers start above the
// last key. Subtracting INT32_MIN makes even negative finger ids non-negative, and 64 bits keep
// the sum from overflowing.
long long Input::ChannelOf(const QueuedEvent& e) {
  switch (e.kind) {
    case EventKind::MouseButton:
    case EventKind::MouseMove:
      return 0;
    case EventKind::Key:
      return 1 + static_cast<long long>(e.code);
    case EventKind::Touch:
      return 1 + kKeyCodeCount + static_cast<long long>(e.code) - static_cast<long long>(INT32_MIN);
  }
  return 0;
}

// Returns false when the event has to wait for the next frame. Button and key codes are used as
// indices without a check, so they must already be in range.
bool Input::Apply(const QueuedEvent& e) {
  switch (e.kind) {
    case EventKind::MouseMove:
      _mouseDelta += e.position - _mousePosition;
      _mousePosition = e.position;
      _mousePresent = true;
      return true;
    case EventKind::MouseButton: {
      ButtonState& b = _mouse[static_cast<std::size_t>(e.code)];
      // Tested before the position is touched, so a refused event leaves no trace and can be
      // applied whole in the next frame.
      if (b.changed) return false;
      // Before any mouse event the stored position is just the default (0, 0), so a first press at
      // (400, 300) must not count as movement.
      if (_mousePresent) _mouseDelta += e.position - _mousePosition;
      _mousePosition = e.position;
      _mousePresent = true;
      if (b.held == e.down) return true;  // a repeated state is no transition
      b.held = e.down;
      b.down = e.down;
      b.up = !e.down;
      b.changed = true;
      return true;
    }
    case EventKind::Key: {
      ButtonState& k = _keys[static_cast<std::size_t>(e.code)];
      if (k.changed) return false;
      // A repeated press of a held key is consumed without raising down again.
      if (k.held == e.down) return true;
      k.held = e.down;
      k.down = e.down;
      k.up = !e.down;
      k.changed = true;
      return true;
    }
    case EventKind::Touch:
      return ApplyTouch(e);
  }
  return true;
}

// Applies one finger event, or returns false to make it and the finger's later events wait.
bool Input::ApplyTouch(const QueuedEvent& e) {
  const int id = e.code;
  const bool changedThisFrame = Contains(_touchChangedThisFrame, id);
  Touch* touch = FindTouch(id);
  const bool ending = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled;

  if (IsIgnoredFinger(id)) {
    // The finger's end is what clears the ignore entry; its next Began is then judged afresh.
    if (ending) std::erase(_ignoredFingers, id);
    return true;
  }

  if (e.phase == TouchPhase::Began) {
    // A finger that ended and touches down again in the same frame waits, so its end stays visible
    // for that frame.
    if (changedThisFrame) return false;
    if (touch != nullptr) {
      // A platform that lost the finger's end: treat the new contact as a fresh one next frame.
      touch->Phase = TouchPhase::Canceled;
      _touchChangedThisFrame.push_back(id);
      // The refused Began comes back next frame, after OnBeginFrame has removed the canceled
      // touch, and then adds a new one.
      return false;
    }
    // Ended fingers do not count, so one finger can lift and another take over within the same
    // frame.
    const bool othersDown = std::any_of(_touches.begin(), _touches.end(), [](const Touch& t) {
      return t.Phase != TouchPhase::Ended && t.Phase != TouchPhase::Canceled;
    });
    if (!_multiTouchEnabled && othersDown) {
      _ignoredFingers.push_back(id);
      return true;
    }
    _touches.push_back(Touch{id, e.position, glm::vec2(0.0F), TouchPhase::Began});
    _touchChangedThisFrame.push_back(id);
    return true;
  }

  if (touch == nullptr) return true;  // never began (or already gone): nothing to update
  // The finger has already ended this frame, so a later event may not overwrite that phase.
  if (touch->Phase == TouchPhase::Ended || touch->Phase == TouchPhase::Canceled) return false;
  if (touch->Phase == TouchPhase::Began) return false;  // let Began show for one frame

  // Adds up over the frame: moves from x 10 to 14 and then 20 give 4 + 6 = 10. An ending event's
  // position counts too.
  touch->DeltaPosition += e.position - touch->Position;
  touch->Position = e.position;
  if (ending) {
    touch->Phase = e.phase;
    _touchChangedThisFrame.push_back(id);
  } else if (e.phase == TouchPhase::Moved) {
    touch->Phase = TouchPhase::Moved;
  }  // Stationary keeps a move of this frame: the frame still moved
  return true;
}

// The pointer goes into _touches and is invalid once that vector grows or shrinks.
Touch* Input::FindTouch(int fingerId) {
  for (Touch& t : _touches) {
    if (t.FingerId == fingerId) return &t;
  }
  return nullptr;
}

bool Input::IsIgnoredFinger(int fingerId) const { return Contains(_ignoredFingers, fingerId); }

Touch Input::GetTouch(int index) const {
  // A bad index is logged and answered with a default Touch, whose phase is Began, so callers
  // should stay below TouchCount().
  if (index < 0 || index >= TouchCount()) {
    Log::Format(LogChannel::Error, "[Input] GetTouch({0}) out of range: {1} touches", index, TouchCount());
    return Touch{};
  }
  return _touches[static_cast<std::size_t>(index)];
}

bool Input::GetMouseButton(int button) const {
  // An untracked button reads as not pressed; the range check has to come first to guard the
  // index.
  return ValidButton(button) && _mouse[static_cast<std::size_t>(button)].held;
}

bool Input::GetMouseButtonDown(int button) const {
  return ValidButton(button) && _mouse[static_cast<std::size_t>(button)].down;
}

bool Input::GetMouseButtonUp(int button) const {
  return ValidButton(button) && _mouse[static_cast<std::size_t>(button)].up;
}

bool Input::GetKey(KeyCode key) const { return ValidKey(key) && _keys[static_cast<std::size_t>(key)].held; }

bool Input::GetKeyDown(KeyCode key) const { return ValidKey(key) && _keys[static_cast<std::size_t>(key)].down; }

bool Input::GetKeyUp(KeyCode key) const { return ValidKey(key) && _keys[static_cast<std::size_t>(key)].up; }

// Covers keys and mouse buttons; touches do not count.
bool Input::AnyKey() const {
  const auto held = [](const ButtonState& s) { return s.held; };
  return std::any_of(_keys.begin(), _keys.end(), held) || std::any_of(_mouse.begin(), _mouse.end(), held);
}

bool Input::AnyKeyDown() const {
  const auto down = [](const ButtonState& s) { return s.down; };
  return std::any_of(_keys.begin(), _keys.end(), down) || std::any_of(_mouse.begin(), _mouse.end(), down);
}

}  // namespace engine
