#pragma once
// Counts a label up or down to a new scientific value over time.
//
// The animator writes its label through the label's own component, which also
// hosts the counting routine: the routine stops when the label is destroyed
// or deactivated. One animation runs at a time; a new UpdateValue stops the
// running one, but the completion callbacks of earlier requests stay attached
// and run, together with the new one, when the new animation ends (or on
// Dispose). Time is the scaled frame time of the world. Main thread only.

#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/tools/Extensions.h"
#include "game/tools/ScientificFloat.h"
#include "game/tools/ScientificFloatFormatter.h"

namespace engine {
class Component;
class Text;
}  // namespace engine

namespace Mirevo::FloatingPoint {

class ScientificNumberAnimator {
 public:
  /// Beautify(value, 2): "12.5k", "3.4aa", "999".
  static inline const ScientificFloatFormatter DefaultFormatter = [](const ScientificFloat& value) {
    return Extensions::Beautify(value, 2);
  };

  /// Animates text, starting at value, shown with formatter (DefaultFormatter when empty); writes the label now.
  ScientificNumberAnimator(engine::Text& text, const ScientificFloat& value, ScientificFloatFormatter formatter = {});
  /// Stops a running animation without raising UpdateComplete (Dispose raises it).
  ~ScientificNumberAnimator();
  ScientificNumberAnimator(const ScientificNumberAnimator&) = delete;
  ScientificNumberAnimator& operator=(const ScientificNumberAnimator&) = delete;

  /// Raised when an animation ends and on Dispose; pending completions detach themselves when it runs.
  engine::Event<> UpdateComplete;

  /// The label's component that runs the animation, or nullptr once it is gone.
  engine::Component* Behaviour() const;
  /// Writes the label (no effect once it is gone).
  void SetText(const std::string& text) const;
  /// The current display format.
  const ScientificFloatFormatter& Formatter() const { return _formatter; }
  /// Stores formatter (DefaultFormatter when empty) and redraws the label with it.
  void SetFormat(ScientificFloatFormatter formatter);
  /// The value shown now; the animation changes this same object.
  ScientificFloat& GetValue() { return _value; }
  const ScientificFloat& GetValue() const { return _value; }
  /// True while an animation runs.
  bool IsUpdating() const;

  /// Counts from the shown value to `to` over timer seconds, then runs onComplete; timer ≤ 0 jumps at once.
  void UpdateValue(const ScientificFloat& to, float timer, std::function<void()> onComplete = {});
  /// Stops the animation where it is and raises UpdateComplete, running every pending completion.
  void Dispose();

 private:
  engine::Routine UpdateRoutine(ScientificFloat difference, ScientificFloat to, float timer);
  void Finish(const ScientificFloat& to);
  void StopRoutine();
  void Redraw() const;

  engine::Weak<engine::Text> _text;
  ScientificFloatFormatter _formatter;
  ScientificFloat _value;
  engine::RoutineHandle _updateRoutine;
};

}  // namespace Mirevo::FloatingPoint
