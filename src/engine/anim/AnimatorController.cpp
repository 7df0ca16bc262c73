/*
 * Collects states while a controller is built and resolves their names to the indices that
 * animators store. States are only ever appended, so an index keeps naming the same state.
 */
#include "engine/anim/AnimatorController.h"

#include <cmath>

#include "engine/core/Log.h"

namespace engine {

AnimatorController::AnimatorController(std::string layerName) : _layerName(std::move(layerName)) {}

void AnimatorController::AddState(AnimatorState state) {
  if (state.name.empty()) {
    Log::Error("[AnimatorController]: a state needs a name; not added");
    return;
  }
  if (FindState(state.name) >= 0) {
    Log::Format(LogChannel::Error, "[AnimatorController]: state '{0}' exists already; not added", state.name);
    return;
  }
  // Animators divide playback time by the length, so it must be positive and finite.
  if (!std::isfinite(state.length) || state.length <= 0.0F) {
    Log::Format(LogChannel::Warning, "[AnimatorController]: state '{0}' has length {1}; using 1 s", state.name,
                state.length);
    state.length = 1.0F;
  }
  _states.push_back(std::move(state));
  // -1 means no default yet, so this picks the first state and leaves later choices alone.
  if (_defaultState < 0) _defaultState = 0;
}

void AnimatorController::SetDefaultState(std::string_view name) {
  const int index = FindState(name);
  if (index < 0) {
    Log::Format(LogChannel::Error, "[AnimatorController]: no state '{0}' to start in", name);
    return;
  }
  _defaultState = index;
}

int AnimatorController::FindState(std::string_view name) const {
  std::string_view shortName = name;
  // The layer name counts as a prefix only with a dot behind it: "Base Layer.Run" searches for
  // "Run", while "Base LayerRun" is searched whole.
  if (name.size() > _layerName.size() && name.substr(0, _layerName.size()) == _layerName &&
      name[_layerName.size()] == '.') {
    shortName = name.substr(_layerName.size() + 1);
  }
  for (std::size_t i = 0; i < _states.size(); ++i) {
    if (_states[i].name == shortName) return static_cast<int>(i);
  }
  return -1;
}

std::string AnimatorController::FullPath(int index) const { return _layerName + "." + State(index).name; }

}  // namespace engine
