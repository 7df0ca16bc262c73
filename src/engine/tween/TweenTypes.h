#pragma once
// Small value types shared by the tween handles and the tween manager.

#include <concepts>
#include <cstdint>
#include <functional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

/// How loops after the first play: from the start again, back and forth, or each continuing from the last end.
enum class LoopType : std::uint8_t {
  Restart = 0,
  Yoyo = 1,
  Incremental = 2,
};

/// A tween event handler; runs synchronously on the main thread inside a TweenManager call.
using TweenCallback = std::function<void()>;

/// A custom ease: linear progress in [0, 1] to eased progress (0 at 0 and 1 at 1 for a well-formed curve).
using EaseFunction = std::function<float(float)>;

/// Slot index plus generation; once its tween is gone the id never resolves again, even if the slot is reused.
struct TweenId {
  /// Slot in the manager's storage.
  std::uint32_t index = 0;
  /// Bumped when the slot's tween dies; 0 never names a tween, so a default id is null.
  std::uint32_t generation = 0;
  bool operator==(const TweenId&) const = default;
};

/// The value types a tween can animate: numbers, vectors, RGBA colours (vec4) and rotations (slerped).
template <class T>
concept TweenValue = std::same_as<T, float> || std::same_as<T, int> || std::same_as<T, glm::vec2> ||
                     std::same_as<T, glm::vec3> || std::same_as<T, glm::vec4> || std::same_as<T, glm::quat>;

}  // namespace engine
