#pragma once
// Storage of one tween inside TweenManager. Internal to the tween module.

#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/tween/Ease.h"
#include "engine/tween/TweenTypes.h"

namespace engine::detail {

enum class TweenKind : std::uint8_t {
  Interval,  // no value: delayed calls
  Float,
  Int,
  Vec2,
  Vec3,
  Vec4,
  Quat,
  Sequence,
};

// The setter is read every frame, the getter once; they are kept apart.
using TweenSetter =
    std::variant<std::monostate, std::function<void(float)>, std::function<void(int)>,
                 std::function<void(glm::vec2)>, std::function<void(glm::vec3)>, std::function<void(glm::vec4)>,
                 std::function<void(glm::quat)>>;
using TweenGetter =
    std::variant<std::monostate, std::function<float()>, std::function<int()>, std::function<glm::vec2()>,
                 std::function<glm::vec3()>, std::function<glm::vec4()>, std::function<glm::quat()>>;

/// One element of a sequence's timeline: a child tween or a callback.
struct SequenceEntry {
  float start = 0.0F;  // seconds from the sequence's start
  float span = 0.0F;   // child delay + duration * loops; 0 for callbacks
  TweenId child;       // null for callbacks
  TweenCallback callback;
};

// Fields read by every frame's step come first, so that a running tween
// touches its first two cache lines only (three for rotations); callbacks and build-time
// data follow.
struct alignas(64) TweenSlot {
  std::uint32_t generation = 1;
  TweenKind kind = TweenKind::Interval;
  Ease ease = Ease::Linear;
  LoopType loopType = LoopType::Restart;

  bool live = false;
  bool nested = false;
  bool started = false;
  bool complete = false;
  bool paused = false;
  bool unscaled = false;
  bool autoKill = true;
  bool snapping = false;
  bool hasCustomEase = false;
  bool hasOnUpdate = false;
  bool evaluating = false;  // a top-level tween inside its own step
  bool completeRequested = false;
  bool killRequested = false;
  bool restartRequested = false;

  int loops = 1;  // negative: infinite
  int completedLoops = 0;
  int loopIndex = 0;  // loop of the last step, caching where it began
  float delay = 0.0F;
  float duration = 0.0F;     // one loop; for sequences the laid-out length
  float invDuration = 0.0F;  // 1 / duration, 0 for zero duration
  double position = 0.0;     // seconds since creation or restart, delay included

  // Values are kept as vec4 whatever the kind (quaternions as x, y, z, w).
  glm::vec4 start{0.0F};
  glm::vec4 end{0.0F};  // for rotations: on the start's hemisphere, so the slerp goes the short way
  TweenSetter setter;
  float slerpAngle = 0.0F;   // angle between start and end as 4-vectors
  float slerpCos = 1.0F;
  float slerpInvSin = 0.0F;  // 0 when the two are too close to slerp

  TweenGetter getter;  // empty when the start value is given

  bool relative = false;
  bool hasFrom = false;
  const void* target = nullptr;
  TweenId parent;
  glm::vec4 from{0.0F};  // explicit start, if hasFrom
  glm::vec4 to{0.0F};    // end as given (an offset when relative)
  EaseFunction customEase;

  TweenCallback onStart;
  TweenCallback onUpdate;
  TweenCallback onStepComplete;
  TweenCallback onComplete;
  TweenCallback onKill;
  std::uint32_t callbackEdits = 0;

  // Sequences only.
  std::vector<SequenceEntry> entries;  // sorted by start
  float lastInsert = 0.0F;
  double playhead = -1.0;  // timeline position within the current loop; < 0 before the start
};

}  // namespace engine::detail
