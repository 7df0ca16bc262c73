#pragma once
// The description an animator plays: the states of its base layer (layer 0)
// and the parameters they read. Built once and shared, read-only, by every
// animator that plays it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorParameters.h"
#include "engine/anim/AnimatorState.h"

namespace engine {

class AnimatorController {
 public:
  /// An empty controller whose one layer has the given name.
  explicit AnimatorController(std::string layerName = "Base Layer");

  /// Name of layer 0 ("Base Layer").
  const std::string& LayerName() const { return _layerName; }

  /// Adds a state; the first one added is the default state. A duplicate or empty name is logged and ignored.
  void AddState(AnimatorState state);
  /// Makes the named state the one an animator starts in; unknown names are logged and ignored.
  void SetDefaultState(std::string_view name);
  /// Declares a float parameter with its default value.
  void DeclareFloat(std::string_view name, float defaultValue = 0.0F) { _parameters.Declare(name, defaultValue); }

  /// Index of the state named by its short name or its full path ("Run" or "Base Layer.Run"); -1 when unknown.
  int FindState(std::string_view name) const;
  /// The state at index (0 ≤ index < StateCount()).
  const AnimatorState& State(int index) const { return _states[static_cast<std::size_t>(index)]; }
  /// Number of states.
  int StateCount() const { return static_cast<int>(_states.size()); }
  /// Index of the default state; -1 while there is none.
  int DefaultState() const { return _defaultState; }
  /// Full path of the state at index ("Base Layer.Run").
  std::string FullPath(int index) const;
  /// The declared parameters with their defaults.
  const AnimatorParameters& Parameters() const { return _parameters; }

 private:
  std::string _layerName;
  std::vector<AnimatorState> _states;
  AnimatorParameters _parameters;
  int _defaultState = -1;
};

}  // namespace engine
