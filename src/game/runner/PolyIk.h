#pragma once
// Optional inverse kinematics for a humanoid rider: pulls hands and feet to
// target objects (with poles for elbows and knees), turns the head towards a
// look-at target and adds rotation offsets to chosen bones. It works in the
// animator's IK pass (Animator::PoseEvaluated), so every goal is set again for
// each evaluation. Weights can be switched on and off smoothly per goal.
//
// Sections: the IK targets · goal and look-at settings · toggling.
//
// The goals' on/off flags (IkGoal::Enabled, LookAt.Enabled) choose which goals
// run at all; Toggle and ToggleSmooth only move their weights. On a rig that
// is not humanoid the component switches itself off at start. Main thread only.

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/HumanBodyBones.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace engine {
class Animator;
class Transform;
}  // namespace engine

namespace CpiTemplate::Game::Scripts {

class PolyIk : public engine::Component {
 public:
  // The IK targets ------------------------------------------------------------

  /// Goals as flags, combinable.
  enum class IkTarget : std::uint8_t {
    None = 0,
    LeftHand = 1,
    RightHand = 2,
    LeftFoot = 4,
    RightFoot = 8,
    Head = 16,
    Hands = 3,
    Feet = 12,
    AllButHead = 15,
    All = 31,
  };

  // Goal and look-at settings -------------------------------------------------

  /// One hand or foot: where it reaches, where its elbow or knee points, and how much.
  struct IkGoal {
    /// Object whose position and rotation the hand or foot takes, or nullptr.
    engine::Transform* Target = nullptr;
    /// Object the elbow or knee points to, or nullptr.
    engine::Transform* Pole = nullptr;
    /// 0…1: how far the limb reaches for the target (also the pole's weight).
    float PositionWeight = 0.0F;
    /// 0…1: how far the hand or foot takes the target's rotation.
    float RotationWeight = 0.0F;
    /// The goal runs at all.
    bool Enabled = false;
  };

  /// The head's look-at.
  struct LookAtGoal {
    /// Object to look at, or nullptr.
    engine::Transform* Target = nullptr;
    /// Overall weight, 0…1.
    float Weight = 0.0F;
    /// Weight of the neck and head, 0…1.
    float HeadWeight = 0.0F;
    /// Weight of the eyes, 0…1.
    float EyesWeight = 0.0F;
    /// The look-at runs at all.
    bool Enabled = false;
  };

  /// An extra rotation of one bone, applied after the pose.
  struct HumanBoneOffset {
    /// The bone turned.
    engine::HumanBodyBones Bone = engine::HumanBodyBones::Hips;
    /// Euler angles in degrees.
    glm::vec3 Rotation{0.0F};
    /// The offset is applied.
    bool Active = true;
  };

  /// Seconds a Toggle takes.
  static constexpr float ToggleDuration = 0.01F;

  // Template values.
  /// The animator to drive; when null, the one on this object.
  engine::Animator* _animator = nullptr;
  /// The left foot's goal.
  IkGoal LeftFoot;
  /// The right foot's goal.
  IkGoal RightFoot;
  /// The left hand's goal.
  IkGoal LeftHand;
  /// The right hand's goal.
  IkGoal RightHand;
  /// The head's look-at.
  LookAtGoal LookAt;
  /// Extra bone rotations, applied in order after the goals.
  std::vector<HumanBoneOffset> rotationOffsets;  // NOLINT(readability-identifier-naming): template list

  // Toggling ------------------------------------------------------------------

  /// Moves the weights of every goal in ikTarget to 1 (toggle) or 0 at once (over 0.01 s); hands also move
  /// their rotation weight with rotateWeight, feet always do.
  void Toggle(IkTarget ikTarget, bool toggle, bool rotateWeight);
  /// The same over duration seconds; a running weight tween of a goal is killed first.
  void ToggleSmooth(IkTarget ikTarget, bool toggle, float duration, bool rotateWeight);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnAnimatorIk(int layer);
  void ApplyGoal(IkGoal& goal, int index);
  void TweenGoal(IkTarget flag, IkGoal& goal, float end, float duration, bool rotateWeight);
  void TweenLookAt(float end, float duration);
  void KillTween(IkTarget flag);
  void Subscribe();
  void Unsubscribe();

  engine::Weak<engine::Animator> _animatorRef;
  std::map<IkTarget, engine::Tween> _ikTweeners;
  bool _subscribed = false;
};

}  // namespace CpiTemplate::Game::Scripts
