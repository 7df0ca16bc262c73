#pragma once
// A snapshot of where an animator layer is in one of its states.

#include <string>
#include <string_view>

namespace engine {

/// Facts about the state a layer plays (or fades to); a copy, not updated afterwards.
struct AnimatorStateInfo {
  /// False when the layer has no such state (no controller, or no transition for the next state).
  bool valid = false;
  /// Full path, "Base Layer.Run".
  std::string fullPath;
  /// Short name, "Run".
  std::string name;
  /// Animator::StringToHash of the full path.
  int fullPathHash = 0;
  /// Animator::StringToHash of the short name.
  int shortNameHash = 0;
  /// Time in the state over its length; not wrapped (2.25 is a quarter into the third cycle).
  float normalizedTime = 0.0F;
  /// Seconds of one cycle.
  float length = 0.0F;
  /// True for a looping state.
  bool loop = true;

  /// True when name is the state's full path or its short name.
  bool IsName(std::string_view stateName) const { return valid && (stateName == fullPath || stateName == name); }
};

}  // namespace engine
