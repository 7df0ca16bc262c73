/*
 * Plays an animator controller's states on a humanoid rig, with cross-fades and inverse kinematics
 * on top. Playback is held as a current state plus, during a fade, a next one; Play and CrossFade
 * only change that bookkeeping, and Evaluate advances the times and moves the bones. Each
 * evaluation samples and blends a pose, writes it to the rig, raises PoseEvaluated, applies the IK
 * requests and then clears their weights. IK therefore has to be requested anew for each
 * evaluation, either beforehand or from a PoseEvaluated listener.
 */
#include "engine/anim/Animator.h"

#include <cmath>

#include "engine/anim/RiderMotions.h"
#include "engine/anim/RiderRig.h"
#include "engine/anim/TwoBoneIk.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {
namespace {

using B = HumanBodyBones;

// One three-joint chain, an arm or a leg from root to tip, with the goal that drives it.
struct Limb {
  AvatarIKGoal goal;
  B root;
  B mid;
  B tip;
  // Which way the middle joint bends by default, in the frame of the bone named
  // by bendFrame: knees forward, elbows back.
  B bendFrame;
  glm::vec3 bend;
};

// Each row names its own goal, so the rows need not follow the order of the enum.
const std::array<Limb, kAvatarIKGoalCount> kLimbs = {{
    {AvatarIKGoal::LeftFoot, B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot, B::Hips, {0.0F, 0.0F, 1.0F}},
    {AvatarIKGoal::RightFoot, B::RightUpperLeg, B::RightLowerLeg, B::RightFoot, B::Hips, {0.0F, 0.0F, 1.0F}},
    {AvatarIKGoal::LeftHand, B::LeftUpperArm, B::LeftLowerArm, B::LeftHand, B::Chest, {0.0F, 0.0F, -1.0F}},
    {AvatarIKGoal::RightHand, B::RightUpperArm, B::RightLowerArm, B::RightHand, B::Chest, {0.0F, 0.0F, -1.0F}},
}};

// The modulo wraps an out-of-range enum value back into the goal array instead of indexing past
// its end.
std::size_t GoalIndex(AvatarIKGoal goal) { return static_cast<std::size_t>(goal) % kAvatarIKGoalCount; }
// Hints share the goals' numbering: knee i belongs to foot i, elbow i to hand i.
std::size_t HintIndex(AvatarIKHint hint) { return static_cast<std::size_t>(hint) % kAvatarIKGoalCount; }

// Clamps to 0…1, so 1.7 becomes 1 and -0.2 becomes 0. NaN and both infinities become 0, which
// switches the request off.
float Weight(float w) { return std::isfinite(w) ? (w < 0.0F ? 0.0F : (w > 1.0F ? 1.0F : w)) : 0.0F; }

}  // namespace

Animator::Animator() : Animator(RiderMotions::Controller()) {}

Animator::Animator(std::shared_ptr<const AnimatorController> controller) { SetController(std::move(controller)); }

void Animator::Awake() { Rig(); }

// Looks the rig up on demand and caches it weakly: if the rig is destroyed, or was not there yet,
// the next call searches again. Callers must handle null.
RiderRig* Animator::Rig() const {
  if (RiderRig* rig = _rig.Get()) return rig;
  RiderRig* found = GetGameObject().GetComponentInChildren<RiderRig>(true);
  _rig = found;
  return found;
}

// Starts over completely: parameters return to the controller's own values, so any set earlier are
// lost, and a running fade is dropped. Without a controller the current state is -1, which stands
// for no state throughout this class.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  _controller = std::move(controller);
  _parameters = _controller ? _controller->Parameters() : AnimatorParameters();
  _current = Playback{_controller ? _controller->DefaultState() : -1, 0.0F};
  _next = Playback{};
  _transitionElapsed = 0.0F;
  _transitionDuration = 0.0F;
  _fadeSource.reset();
}

// Layer -1 is accepted as well as 0; both mean the single layer there is.
bool Animator::CheckLayer(int layer, const char* operation) const {
  if (layer == 0 || layer == -1) return true;
  Log::Format(LogChannel::Warning, "[Animator]: {0}: layer {1} does not exist; only layer 0 does", operation, layer);
  return false;
}

void Animator::Play(std::string_view stateName, int layer, std::optional<float> normalizedTime) {
  if (!CheckLayer(layer, "Play")) return;
  const int state = _controller ? _controller->FindState(stateName) : -1;
  if (state < 0) {
    Log::Format(LogChannel::Warning, "[Animator]: Play: state '{0}' could not be found", stateName);
    return;
  }
  // Worked out before the fade is cleared. Playing the state that already runs alone, with no time
  // given, lets it run on; during a fade from A to B, playing A counts as a change and restarts A
  // at 0.
  const bool sameState = _current.state == state && _next.state < 0;
  _next = Playback{};
  _fadeSource.reset();
  if (sameState && !normalizedTime) return;
  // Times are kept in seconds: a normalized time of 0.5 in a state 2 seconds long starts at 1.0.
  _current = Playback{state, normalizedTime.value_or(0.0F) * _controller->State(state).length};
}

void Animator::CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer,
                         std::optional<float> normalizedTimeOffset) {
  if (!CheckLayer(layer, "CrossFade")) return;
  const int state = _controller ? _controller->FindState(stateName) : -1;
  if (state < 0) {
    Log::Format(LogChannel::Warning, "[Animator]: CrossFade: state '{0}' could not be found", stateName);
    return;
  }
  // The fade's length is measured in lengths of the target state: 0.25 into a state of 2 seconds
  // fades for 0.5 seconds.
  const float length = _controller->State(state).length;
  const float duration = std::isfinite(normalizedTransitionDuration) && normalizedTransitionDuration > 0.0F
                             ? normalizedTransitionDuration * length
                             : 0.0F;
  const bool fading = _next.state >= 0;
  // Asking again for the state already shown, or already being faded to, does nothing, so a caller
  // may repeat the request each frame without restarting it. An explicit offset always goes
  // through.
  if (!normalizedTimeOffset && ((!fading && _current.state == state) || (fading && _next.state == state))) return;
  if (duration <= 0.0F) {
    // The time is passed explicitly, even when it is 0, because Play without a time would leave a
    // running state where it is.
    Play(stateName, layer, normalizedTimeOffset.value_or(0.0F));
    return;
  }
  float startTime = normalizedTimeOffset.value_or(0.0F) * length;
  if (fading) {
    // Interrupted: fade from what was last shown; the state faded to so far
    // becomes the one reported as current.
    if (!normalizedTimeOffset && _current.state == state) startTime = _current.time;
    _current = _next;
    // Before the first evaluation there is no shown pose to hold; the fade then starts from the
    // live sample of the current state.
    _fadeSource = _hasPose ? std::optional<AnimationPose>(_lastPose) : std::nullopt;
  } else {
    _fadeSource.reset();
  }
  _next = Playback{state, startTime};
  _transitionElapsed = 0.0F;
  _transitionDuration = duration;
}

// With no such state the result stays marked invalid, which is what GetNextStateInfo returns
// outside a fade. The normalized time is not wrapped: 5 seconds into a 2 second loop reads 2.5.
AnimatorStateInfo Animator::Info(const Playback& playback) const {
  AnimatorStateInfo info;
  if (!_controller || playback.state < 0 || playback.state >= _controller->StateCount()) return info;
  const AnimatorState& s = _controller->State(playback.state);
  info.valid = true;
  info.fullPath = _controller->FullPath(playback.state);
  info.name = s.name;
  info.fullPathHash = StringToHash(info.fullPath);
  info.shortNameHash = StringToHash(info.name);
  info.length = s.length;
  info.loop = s.loop;
  info.normalizedTime = playback.time / s.length;
  return info;
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
  if (!CheckLayer(layer, "GetCurrentStateInfo")) return {};
  return Info(_current);
}

AnimatorStateInfo Animator::GetNextStateInfo(int layer) const {
  if (!CheckLayer(layer, "GetNextStateInfo")) return {};
  return Info(_next);
}

bool Animator::IsInTransition(int layer) const { return CheckLayer(layer, "IsInTransition") && _next.state >= 0; }

// Zero is allowed and freezes playback; a negative or non-finite speed is refused and the old one
// kept.
void Animator::SetSpeed(float speed) {
  if (!std::isfinite(speed) || speed < 0.0F) {
    Log::Format(LogChannel::Warning, "[Animator]: speed {0} is not a playback rate; kept {1}", speed, _speed);
    return;
  }
  _speed = speed;
}

// Returns the id itself when the parameter exists. Otherwise it logs a warning, by name if the
// caller had one and by id if not.
int Animator::ResolveParameter(int id, std::string_view name, const char* operation) const {
  if (_parameters.Has(id)) return id;
  if (name.empty()) {
    Log::Format(LogChannel::Warning, "[Animator]: {0}: parameter with id {1} does not exist", operation, id);
  } else {
    Log::Format(LogChannel::Warning, "[Animator]: {0}: parameter '{1}' does not exist", operation, name);
  }
  return 0;
}

void Animator::SetFloat(std::string_view name, float value) {
  const int id = StringToHash(name);
  if (ResolveParameter(id, name, "SetFloat") == id) _parameters.Set(id, value);
}

void Animator::SetFloat(int id, float value) {
  if (ResolveParameter(id, {}, "SetFloat") == id) _parameters.Set(id, value);
}

float Animator::GetFloat(std::string_view name) const {
  const int id = StringToHash(name);
  return ResolveParameter(id, name, "GetFloat") == id ? _parameters.Get(id) : 0.0F;
}

float Animator::GetFloat(int id) const {
  return ResolveParameter(id, {}, "GetFloat") == id ? _parameters.Get(id) : 0.0F;
}

void Animator::LateUpdate() { Evaluate(World::Current().GetTime().DeltaTime()); }

// Falls back to the bind pose when there is no controller, rig, state or motion. The motion
// receives the unwrapped time along with the loop flag, so repeating the cycle is left to the
// motion.
AnimationPose Animator::Sample(const Playback& playback) const {
  AnimationPose pose;
  RiderRig* rig = Rig();
  if (!_controller || rig == nullptr || playback.state < 0) return pose;
  const AnimatorState& s = _controller->State(playback.state);
  if (!s.motion) return pose;
  const AnimatorMotionContext context{playback.time, playback.time / s.length, s.loop, _parameters, rig->Skeleton()};
  s.motion(context, pose);
  return pose;
}

void Animator::Evaluate(float deltaTime) {
  if (!Enabled()) return;
  RiderRig* rig = Rig();
  // Returning here leaves the playback times and pending IK requests as they are, so they wait for
  // the first evaluation with a built rig.
  if (rig == nullptr || !rig->IsBuilt()) return;
  // A zero, negative or non-finite frame time moves nothing forward, but the pose is still applied
  // and IK still runs.
  const float step = std::isfinite(deltaTime) && deltaTime > 0.0F ? deltaTime * _speed : 0.0F;

  _current.time += step;
  if (_next.state >= 0) {
    _next.time += step;
    _transitionElapsed += step;
    // A fade ends on the frame that reaches its duration, despite rounding in the summed frame times.
    if (_transitionElapsed >= _transitionDuration - 1e-5F) {
      // The target keeps the time it gathered during the fade, so the hand-over shows no jump.
      _current = _next;
      _next = Playback{};
      _fadeSource.reset();
    }
  }

  // An interrupted fade starts from a still picture of the pose it interrupted.
  AnimationPose pose = _fadeSource ? *_fadeSource : Sample(_current);
  if (_next.state >= 0) {
    // The weight is the elapsed share of the fade: 0.1 of 0.5 seconds gives 0.2. The duration is
    // above zero here, because CrossFade sends shorter requests to Play.
    pose = AnimationPose::Blend(pose, Sample(_next), _transitionElapsed / _transitionDuration);
  }
  // Kept before listeners and IK touch the bones, so an interrupted fade starts from the pure
  // animation pose without IK corrections baked in.
  _lastPose = pose;
  _hasPose = true;

  ApplyPose(*rig, pose);
  // Raised between pose and IK so that listeners can read the freshly posed bones and place goals
  // for this same frame.
  PoseEvaluated.Raise(0);
  RunIk(*rig);
  ClearIkRequests();
}

// Rewrites the local position and rotation of each bone the rig has, which also wipes out what IK
// did to it last frame. Only the hips take an offset from their bind position.
void Animator::ApplyPose(RiderRig& rig, const AnimationPose& pose) {
  for (const RiderBoneDefinition& d : rig.Skeleton().Bones()) {
    Transform* t = rig.Bone(d.bone);
    if (t == nullptr) continue;
    const glm::vec3 position = d.localPosition + (d.bone == B::Hips ? pose.HipsOffset() : glm::vec3(0.0F));
    t->SetLocalPositionAndRotation(position, pose.Rotation(d.bone));
  }
}

void Animator::RunIk(RiderRig& rig) {
  // Direct bone rotations go in first, since the limb and look-at solvers start from the bones as
  // they stand.
  for (std::size_t i = 0; i < _boneRotations.size(); ++i) {
    if (!_boneRotations[i]) continue;
    if (Transform* t = rig.Bone(static_cast<B>(i))) t->SetLocalRotation(*_boneRotations[i]);
  }
  for (const Limb& limb : kLimbs) {
    const IkGoalState& g = _goals[GoalIndex(limb.goal)];
    if (g.positionWeight <= 0.0F && g.rotationWeight <= 0.0F) continue;
    Transform* root = rig.Bone(limb.root);
    Transform* mid = rig.Bone(limb.mid);
    Transform* tip = rig.Bone(limb.tip);
    Transform* frame = rig.Bone(limb.bendFrame);
    if (root == nullptr || mid == nullptr || tip == nullptr || frame == nullptr) continue;
    TwoBoneIkGoal goal;
    goal.position = g.position;
    goal.rotation = g.rotation;
    goal.positionWeight = g.positionWeight;
    goal.rotationWeight = g.rotationWeight;
    goal.hintPosition = g.hintPosition;
    goal.hintWeight = g.hintWeight;
    // The default bend direction follows the hips or chest as posed this frame, so knees and
    // elbows keep bending the right way when the body turns.
    goal.bendDirection = frame->TransformDirection(limb.bend);
    TwoBoneIk::Solve(*root, *mid, *tip, goal);
  }
  if (_lookAt.weight > 0.0F) {
    if (Transform* head = rig.Bone(B::Head)) {
      const float s = rig.Skeleton().Scale();
      // Comes after the limbs and needs the head; spine, chest and neck are passed on even when
      // null. The offset from the head grows with the skeleton: at scale 2 it is 0.2 up and 0.18
      // forward.
      LookAtIk::Solve(rig.Bone(B::Spine), rig.Bone(B::Chest), rig.Bone(B::Neck), *head,
                      glm::vec3(0.0F, 0.1F * s, 0.09F * s), _lookAt);
    }
  }
}

// Only weights and direct rotations are cleared. Goal, hint and look-at positions stay, so a
// caller with a fixed target can set it once and then renew just the weight.
void Animator::ClearIkRequests() {
  for (IkGoalState& g : _goals) {
    g.positionWeight = 0.0F;
    g.rotationWeight = 0.0F;
    g.hintWeight = 0.0F;
  }
  _lookAt.weight = 0.0F;
  _boneRotations.fill(std::nullopt);
}

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
  RiderRig* rig = Rig();
  return rig != nullptr ? rig->Bone(bone) : nullptr;
}

void Animator::SetIKPosition(AvatarIKGoal goal, const glm::vec3& position) {
  _goals[GoalIndex(goal)].position = position;
}

void Animator::SetIKRotation(AvatarIKGoal goal, const glm::quat& rotation) {
  _goals[GoalIndex(goal)].rotation = glm::normalize(rotation);
}

void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
  _goals[GoalIndex(goal)].positionWeight = Weight(weight);
}

void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
  _goals[GoalIndex(goal)].rotationWeight = Weight(weight);
}

void Animator::SetIKHintPosition(AvatarIKHint hint, const glm::vec3& position) {
  _goals[HintIndex(hint)].hintPosition = position;
}

glm::vec3 Animator::GetIKHintPosition(AvatarIKHint hint) const { return _goals[HintIndex(hint)].hintPosition; }

void Animator::SetIKHintPositionWeight(AvatarIKHint hint, float weight) {
  _goals[HintIndex(hint)].hintWeight = Weight(weight);
}

// Reads 0 once an evaluation has finished, until the weight is set again.
float Animator::GetIKHintPositionWeight(AvatarIKHint hint) const { return _goals[HintIndex(hint)].hintWeight; }

void Animator::SetLookAtPosition(const glm::vec3& position) { _lookAt.position = position; }

void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight) {
  _lookAt.weight = Weight(weight);
  _lookAt.bodyWeight = Weight(bodyWeight);
  _lookAt.headWeight = Weight(headWeight);
  _lookAt.eyesWeight = Weight(eyesWeight);
  _lookAt.clampWeight = Weight(clampWeight);
}

// Replaces the animated rotation of this bone for one evaluation, with no blending. A slot outside
// the array is ignored.
void Animator::SetBoneLocalRotation(HumanBodyBones bone, const glm::quat& rotation) {
  const std::size_t index = BoneIndex(bone);
  if (index < _boneRotations.size()) _boneRotations[index] = glm::normalize(rotation);
}

}  // namespace engine
