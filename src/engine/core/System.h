#pragma once
// An engine service that takes part in the frame (physics, tweens, input,
// rendering, network). World owns systems and calls the hooks in the order
// of the frame; a system overrides only what it needs.

namespace engine {

class World;

class System {
 public:
  virtual ~System() = default;
  /// Frame start, before fixed steps: input and network completions arrive here.
  virtual void OnBeginFrame() {}
  /// Once per fixed step, after components' FixedUpdate (physics simulates here). dt in seconds.
  virtual void OnFixedStep(float /*fixedDeltaTime*/) {}
  /// After components' Update and the routines (tweens advance here).
  virtual void OnUpdate() {}
  /// After components' LateUpdate (cameras settle here).
  virtual void OnLateUpdate() {}
  /// Draws the frame.
  virtual void OnRender() {}
  /// After end-of-frame routines and destruction.
  virtual void OnEndFrame() {}
  /// Smaller runs earlier within the same hook.
  virtual int Order() const { return 0; }
};

}  // namespace engine
