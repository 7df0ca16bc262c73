#pragma once
// Plays procedural animations on a RiderRig: named states with cross-fades,
// float parameters and humanoid inverse kinematics, in the manner of the
// usual game engines' animator.
//
// Sections: binding · playback · parameters · evaluation and the IK pass ·
// IK goals, hints, look-at and bone rotations.
//
// Once per frame, in LateUpdate (after every Update, the routines and the
// tweens, so IK sees where things ended up), an enabled animator:
//   1. advances its states by the scaled frame time × Speed();
//   2. samples the current state (and, during a cross-fade, the next one,
//      blended by the elapsed share of the transition) and writes every bone's
//      local rotation and position (bind position, plus the hips' offset);
//   3. raises PoseEvaluated(layer 0): the IK pass, where components set goals;
//   4. applies bone local rotations set for this pass, solves the limbs with
//      two-bone IK and turns the head with look-at;
//   5. clears every IK weight and bone rotation it applied: like goals set in
//      the usual engines' IK callback, they hold for one evaluation (positions
//      and rotations are kept).
// A disabled animator does nothing at all, so a ragdoll can own the bones; it
// keeps its state and parameters and resumes from them when enabled again.
// Layer 0 is the only layer; other layer indices are logged and ignored (-1
// means layer 0). Main thread only.

#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/AnimationPose.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorParameters.h"
#include "engine/anim/AnimatorStateInfo.h"
#include "engine/anim/RiderRig.h"
#include "engine/anim/AvatarIKGoal.h"
#include "engine/anim/AvatarIKHint.h"
#include "engine/anim/HumanBodyBones.h"
#include "engine/anim/LookAtIk.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace engine {

class RiderRig;
class Transform;

class Animator : public Component {
 public:
  /// An animator playing the rider's controller (RiderMotions).
  Animator();
  /// An animator playing controller (null: no states; nothing is posed).
  explicit Animator(std::shared_ptr<const AnimatorController> controller);

  // Binding ------------------------------------------------------------------
  /// Poses rig; when none is set, the first RiderRig on this object or below is used.
  void SetRig(RiderRig* rig) { _rig = rig; }
  /// The rig posed, or nullptr.
  RiderRig* Rig() const;
  /// True when the animator drives a humanoid rig (a RiderRig).
  bool IsHumanoid() const { return Rig() != nullptr; }
  /// Plays controller from its default state; parameters take the controller's defaults.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  /// The controller played, or nullptr.
  const AnimatorController* Controller() const { return _controller.get(); }

  // Playback -----------------------------------------------------------------
  /// Switches to the state (full path "Base Layer.Run" or short name) at once. Without normalizedTime the state
  /// starts at 0, or continues when it already plays.
  void Play(std::string_view stateName, int layer = 0, std::optional<float> normalizedTime = std::nullopt);
  /// Fades to the state over normalizedTransitionDuration × the state's length. The state starts at
  /// normalizedTimeOffset (default 0); fading to the state already playing or already faded to does nothing.
  /// A fade that interrupts another fades from the pose the animator last showed. Unknown states are logged.
  void CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer = 0,
                 std::optional<float> normalizedTimeOffset = std::nullopt);
  /// The state the layer plays (during a fade: the one it fades from).
  AnimatorStateInfo GetCurrentStateInfo(int layer = 0) const;
  /// The state a fade goes to; not valid when no fade runs.
  AnimatorStateInfo GetNextStateInfo(int layer = 0) const;
  /// True while a cross-fade runs.
  bool IsInTransition(int layer = 0) const;
  /// Playback rate multiplier (default 1).
  float Speed() const { return _speed; }
  /// Sets the playback rate; negative and non-finite values are logged and ignored.
  void SetSpeed(float speed);

  // Parameters ---------------------------------------------------------------
  /// The id of a parameter or state name, for the id overloads.
  static int StringToHash(std::string_view name) { return AnimatorParameters::Hash(name); }
  /// Sets a float parameter; an unknown name is logged and ignored.
  void SetFloat(std::string_view name, float value);
  /// Sets a float parameter by id; an unknown id is logged and ignored.
  void SetFloat(int id, float value);
  /// A float parameter; 0 (logged) for an unknown name.
  float GetFloat(std::string_view name) const;
  /// A float parameter by id; 0 (logged) for an unknown id.
  float GetFloat(int id) const;

  // Evaluation ---------------------------------------------------------------
  /// Advances by deltaTime seconds (× Speed()) and poses the rig, running the IK pass; 0 re-poses without
  /// advancing. Does nothing while disabled. LateUpdate calls it with the frame's scaled time.
  void Evaluate(float deltaTime);
  /// The IK pass, raised with the layer index after the pose is written and before IK is solved; handlers set
  /// IK goals, look-at and bone rotations for this evaluation.
  Event<int> PoseEvaluated;
  /// The pose of the last evaluation, before IK.
  const AnimationPose& LastPose() const { return _lastPose; }

  // IK goals (held for the next evaluation's IK pass) ---------------------------
  /// The transform of a bone of the rig, or nullptr.
  Transform* GetBoneTransform(HumanBodyBones bone) const;
  /// World position the goal's hand or foot should reach.
  void SetIKPosition(AvatarIKGoal goal, const glm::vec3& position);
  /// The goal's position as last set.
  glm::vec3 GetIKPosition(AvatarIKGoal goal) const { return Goal(goal).position; }
  /// World rotation the goal's hand or foot should take.
  void SetIKRotation(AvatarIKGoal goal, const glm::quat& rotation);
  /// The goal's rotation as last set.
  glm::quat GetIKRotation(AvatarIKGoal goal) const { return Goal(goal).rotation; }
  /// 0…1: how far the hand or foot moves from its animated position to the goal's.
  void SetIKPositionWeight(AvatarIKGoal goal, float weight);
  /// The goal's position weight for the coming evaluation.
  float GetIKPositionWeight(AvatarIKGoal goal) const { return Goal(goal).positionWeight; }
  /// 0…1: how far the hand or foot turns from its animated rotation to the goal's.
  void SetIKRotationWeight(AvatarIKGoal goal, float weight);
  /// The goal's rotation weight for the coming evaluation.
  float GetIKRotationWeight(AvatarIKGoal goal) const { return Goal(goal).rotationWeight; }
  /// World position the knee or elbow should point to.
  void SetIKHintPosition(AvatarIKHint hint, const glm::vec3& position);
  /// The hint's position as last set.
  glm::vec3 GetIKHintPosition(AvatarIKHint hint) const;
  /// 0…1: how far the limb rolls towards its hint.
  void SetIKHintPositionWeight(AvatarIKHint hint, float weight);
  /// The hint's weight for the coming evaluation.
  float GetIKHintPositionWeight(AvatarIKHint hint) const;
  /// World point the head looks at.
  void SetLookAtPosition(const glm::vec3& position);
  /// Look-at weights, each 0…1: overall, body (spine and chest), head, eyes (unused) and clamp (see LookAtSettings).
  void SetLookAtWeight(float weight, float bodyWeight = 0.0F, float headWeight = 1.0F, float eyesWeight = 0.0F,
                       float clampWeight = 0.5F);
  /// The look-at request for the coming evaluation.
  const LookAtSettings& LookAt() const { return _lookAt; }
  /// Sets a bone's local rotation for the coming evaluation, after the pose and before the limbs' IK.
  void SetBoneLocalRotation(HumanBodyBones bone, const glm::quat& rotation);

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  struct Playback {
    int state = -1;
    float time = 0.0F;
  };

  bool CheckLayer(int layer, const char* operation) const;
  int ResolveParameter(int id, std::string_view name, const char* operation) const;
  AnimatorStateInfo Info(const Playback& playback) const;
  AnimationPose Sample(const Playback& playback) const;
  void ApplyPose(RiderRig& rig, const AnimationPose& pose);
  void RunIk(RiderRig& rig);
  void ClearIkRequests();

  struct IkGoalState {
    glm::vec3 position{0.0F};
    glm::quat rotation{1.0F, 0.0F, 0.0F, 0.0F};
    float positionWeight = 0.0F;
    float rotationWeight = 0.0F;
    glm::vec3 hintPosition{0.0F};
    float hintWeight = 0.0F;
  };
  const IkGoalState& Goal(AvatarIKGoal goal) const { return _goals[static_cast<std::size_t>(goal) % _goals.size()]; }

  mutable Weak<RiderRig> _rig;
  std::shared_ptr<const AnimatorController> _controller;
  AnimatorParameters _parameters;
  Playback _current;
  Playback _next;
  float _transitionElapsed = 0.0F;
  float _transitionDuration = 0.0F;
  std::optional<AnimationPose> _fadeSource;
  AnimationPose _lastPose;
  bool _hasPose = false;
  float _speed = 1.0F;

  std::array<IkGoalState, kAvatarIKGoalCount> _goals{};
  LookAtSettings _lookAt;
  std::array<std::optional<glm::quat>, kHumanBoneSlots> _boneRotations{};
};

}  // namespace engine
