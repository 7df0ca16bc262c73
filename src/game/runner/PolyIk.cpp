/*
 * While enabled, listens to the animator's pose event and from that one callback writes the limb
 * goals, then the head look-at, then the bone offsets. Toggling never touches the animator: tweens
 * move the weights stored in the goals, and the next pose evaluation reads them. Running tweens
 * are kept by flag, so a new one can replace the old one for the same goal.
 */
#include "game/runner/PolyIk.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/RiderRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/MathUtil.h"
#include "engine/tween/TweenSystem.h"

namespace CpiTemplate::Game::Scripts {
namespace {

using engine::AvatarIKGoal;
using engine::AvatarIKHint;

// The order must match kHints and the indices OnAnimatorIk passes: slot 2, for instance, is the
// left hand here and the left elbow there.
constexpr std::array<AvatarIKGoal, 4> kGoals{AvatarIKGoal::LeftFoot, AvatarIKGoal::RightFoot, AvatarIKGoal::LeftHand,
                                             AvatarIKGoal::RightHand};
constexpr std::array<AvatarIKHint, 4> kHints{AvatarIKHint::LeftKnee, AvatarIKHint::RightKnee, AvatarIKHint::LeftElbow,
                                             AvatarIKHint::RightElbow};

// True on any shared bit: Hands (3) contains LeftHand (1), but not LeftFoot (4).
bool Has(PolyIk::IkTarget set, PolyIk::IkTarget flag) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) != 0U;
}

}  // namespace

void PolyIk::Awake() {
  if (_animator == nullptr) _animator = GetComponent<engine::Animator>();
  // Subscribe reads this reference, so it must be set before OnEnable runs, or the component gets
  // no pose events.
  _animatorRef = _animator;
}

void PolyIk::OnEnable() { Subscribe(); }

void PolyIk::Start() {
  engine::Animator* animator = _animatorRef.Get();
  // A missing animator is treated like a rig that is not humanoid.
  if (animator == nullptr || !animator->IsHumanoid()) {
    SetEnabled(false);
    engine::Log::Error("The rig needs to be humanoid for this script to work");
  }
}

void PolyIk::OnDisable() { Unsubscribe(); }

void PolyIk::OnDestroy() {
  Unsubscribe();
  // Disabling leaves the weight tweens alone; they are killed only here or when a newer tween
  // takes their flag.
  for (auto& [flag, tween] : _ikTweeners) tween.Kill();
  _ikTweeners.clear();
}

void PolyIk::Subscribe() {
  // A second subscription would run the whole pass twice per pose. Without an animator the flag
  // stays false, so the next enable tries again.
  if (_subscribed) return;
  if (engine::Animator* animator = _animatorRef.Get()) {
    animator->PoseEvaluated.Subscribe(this, &PolyIk::OnAnimatorIk);
    _subscribed = true;
  }
}

void PolyIk::Unsubscribe() {
  if (!_subscribed) return;
  _subscribed = false;
  // The animator may already be gone when the character is torn down.
  if (engine::Animator* animator = _animatorRef.Get()) animator->PoseEvaluated.Unsubscribe(this, &PolyIk::OnAnimatorIk);
}

// --- the IK pass ---------------------------------------------------------------

void PolyIk::OnAnimatorIk(int /*layer*/) {
  engine::Animator* animator = _animatorRef.Get();
  if (animator == nullptr) return;
  ApplyGoal(LeftFoot, 0);
  ApplyGoal(RightFoot, 1);
  ApplyGoal(LeftHand, 2);
  ApplyGoal(RightHand, 3);
  // Without a target, or when switched off, nothing is written for the head, not even a zero
  // weight.
  if (LookAt.Target != nullptr && LookAt.Enabled) {
    animator->SetLookAtWeight(LookAt.Weight, 0.0F, LookAt.HeadWeight, LookAt.EyesWeight, 0.0F);
    animator->SetLookAtPosition(LookAt.Target->Position());
  }
  for (const HumanBoneOffset& offset : rotationOffsets) {
    if (!offset.Active) continue;
    engine::Transform* bone = animator->GetBoneTransform(offset.Bone);
    if (bone == nullptr) continue;
    animator->SetBoneLocalRotation(offset.Bone,
                                   glm::inverse(bone->LocalRotation()) * engine::math::Euler(offset.Rotation));
  }
}

void PolyIk::ApplyGoal(IkGoal& goal, int index) {
  // A goal that is off leaves the animator's values for that limb untouched. The animator is used
  // unchecked below because OnAnimatorIk has already tested it.
  if (goal.Target == nullptr || !goal.Enabled) return;
  engine::Animator* animator = _animatorRef.Get();
  const auto slot = static_cast<std::size_t>(index);
  const AvatarIKGoal ikGoal = kGoals[slot];
  animator->SetIKPositionWeight(ikGoal, goal.PositionWeight);
  animator->SetIKPosition(ikGoal, goal.Target->Position());
  animator->SetIKRotation(ikGoal, goal.Target->Rotation());
  animator->SetIKRotationWeight(ikGoal, goal.RotationWeight);
  if (goal.Pole != nullptr) animator->SetIKHintPosition(kHints[slot], goal.Pole->Position());
  // The hint weight is written even without a pole; only the hint position is then left alone.
  animator->SetIKHintPositionWeight(kHints[slot], goal.PositionWeight);
}

// --- toggling ------------------------------------------------------------------

void PolyIk::Toggle(IkTarget ikTarget, bool toggle, bool rotateWeight) {
  ToggleSmooth(ikTarget, toggle, ToggleDuration, rotateWeight);
}

// Splits a combined value into single flags, each with its own tween: Feet (12) starts one for
// LeftFoot (4) and one for RightFoot (8). The head ignores rotateWeight.
void PolyIk::ToggleSmooth(IkTarget ikTarget, bool toggle, float duration, bool rotateWeight) {
  const float end = toggle ? 1.0F : 0.0F;
  if (Has(ikTarget, IkTarget::LeftHand)) TweenGoal(IkTarget::LeftHand, LeftHand, end, duration, rotateWeight);
  if (Has(ikTarget, IkTarget::RightHand)) TweenGoal(IkTarget::RightHand, RightHand, end, duration, rotateWeight);
  if (Has(ikTarget, IkTarget::LeftFoot)) TweenGoal(IkTarget::LeftFoot, LeftFoot, end, duration, true);
  if (Has(ikTarget, IkTarget::RightFoot)) TweenGoal(IkTarget::RightFoot, RightFoot, end, duration, true);
  if (Has(ikTarget, IkTarget::Head)) TweenLookAt(end, duration);
}

void PolyIk::KillTween(IkTarget flag) {
  if (auto it = _ikTweeners.find(flag); it != _ikTweeners.end()) {
    it->second.Kill();
    _ikTweeners.erase(it);
  }
}

void PolyIk::TweenGoal(IkTarget flag, IkGoal& goal, float end, float duration, bool rotateWeight) {
  KillTween(flag);
  engine::Weak<PolyIk> self(this);
  // The goal is a member of this component, so the raw pointer is valid exactly as long as the
  // component is; the callback therefore tests self before using it.
  IkGoal* target = &goal;
  // Starts from the current position weight, so a reversal at 0.4 runs from 0.4 back to 0 without
  // a jump. A rotation weight that moves along takes the position weight's values, whatever it was
  // before.
  _ikTweeners[flag] = engine::Tweens::Manager()
                          .FromTo<float>(
                              [self, target, rotateWeight](float v) {
                                if (self.Get() == nullptr) return;
                                target->PositionWeight = v;
                                if (rotateWeight) target->RotationWeight = v;
                              },
                              goal.PositionWeight, end, duration)
                          .SetTarget(this);
}

void PolyIk::TweenLookAt(float end, float duration) {
  KillTween(IkTarget::Head);
  engine::Weak<PolyIk> self(this);
  // All three weights follow one value that starts at LookAt.Weight, so separately tuned head and
  // eye weights are overwritten by the first toggle.
  _ikTweeners[IkTarget::Head] = engine::Tweens::Manager()
                                    .FromTo<float>(
                                        [self](float v) {
                                          PolyIk* ik = self.Get();
                                          if (ik == nullptr) return;
                                          ik->LookAt.Weight = v;
                                          ik->LookAt.HeadWeight = v;
                                          ik->LookAt.EyesWeight = v;
                                        },
                                        LookAt.Weight, end, duration)
                                    .SetTarget(this);
}

}  // namespace CpiTemplate::Game::Scripts
