/*
 * Runs the chain of logs behind the leading log: it fills and empties them, picks the mover that
 * drives the leader, and turns track events into movement, camera and trail changes. Initialize
 * collects the logs, links them, subscribes to the events and creates the air mover; until it
 * succeeds, Update and FixedUpdate do nothing. Path events switch to a path's mover, jump points
 * switch to the air mover with a launch velocity, and an empty stack or a ground contact ends the
 * run. The logs' full flags are the shared state behind count, parking and trails.
 */
#include "game/runner/StackController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenSystem.h"
#include "game/camera/CameraController.h"
#include "game/camera/CameraTarget.h"
#include "game/flow/models/PlayerData.h"
#include "game/runner/AirMovementBehaviour.h"
#include "game/runner/BoosterBehaviour.h"
#include "game/runner/CharacterBehaviour.h"
#include "game/runner/GroundCheckBehaviour.h"
#include "game/runner/JumpPoint.h"
#include "game/runner/LeaderLogBehaviour.h"
#include "game/runner/PathBehaviour.h"
#include "game/tools/ColorData.h"
#include "game/tools/ListExtensions.h"
#include "game/tutorial/TutorialController.h"
#include "game/economy/UpgradeController.h"
#include "runtime/CoroutineController.h"

namespace CpiTemplate::Game::Scripts {
namespace {

using ::Game::Scripts::Models::PlayerData;

constexpr float kMaxJumpAngle = 20.0F;
constexpr float kMinJumpSpeed = 110.0F;
constexpr float kMaxJumpSpeed = 150.0F;
constexpr float kJumpCoolDownSeconds = 0.3F;

}  // namespace

StackController::StackController() = default;

StackController::~StackController() = default;

// The list is rebuilt in chain order on the first call after a change. Callers get a reference to
// the cache itself, so code that fills or empties logs while going through it needs a copy.
const std::vector<LogBehaviour*>& StackController::FullLogs() const {
  if (_fullLogsStale) {
    _fullLogs.clear();
    for (LogBehaviour* log : Logs) {
      if (log->IsFull) _fullLogs.push_back(log);
    }
    _fullLogsStale = false;
  }
  return _fullLogs;
}

void StackController::Initialize(CharacterBehaviour* character) {
  _character = character;
  _runFailed = false;
  if (_colorData != nullptr && !_colorData->Gradients().empty()) {
    auto& random = engine::World::Current().GetRandom();
    StackColor = ::Game::Scripts::Tools::ListExtensions::GetRandomElement(
        _colorData->Gradients(), [&random](int lo, int hi) { return random.Range(lo, hi); });
  }
  Logs.clear();
  for (LogBehaviour* log : GetGameObject().GetComponentsInChildren<LogBehaviour>(true)) {
    if (!log->IsLeader()) Logs.push_back(log);
  }
  _fullLogsStale = true;
  if (Logs.size() < 2) {
    engine::Log::Error("Stack '" + GetGameObject().Name() + "' has fewer than 2 logs and stays inert");
    return;
  }
  // World forward turned 20° upward about the world right axis.
  _maxJumpDir = engine::math::AngleAxis(-kMaxJumpAngle, glm::vec3(1.0F, 0.0F, 0.0F)) * glm::vec3(0.0F, 0.0F, 1.0F);
  _leader = GetGameObject().GetComponentInChildren<LeaderLogBehaviour>(true);
  if (Leader() == nullptr) {
    engine::Log::Error("Stack '" + GetGameObject().Name() + "' has no leading log and stays inert");
    return;
  }
  Leader()->Initialize(this, 0);
  SetTargets();
  RegisterEvents();
  if (_character != nullptr) CameraController::SetTarget(&_character->GetTransform(), nullptr);
  _airMovement = std::make_unique<AirMovementBehaviour>(Leader(), _lane);

  // A path creates its mover at its start, which may not have happened yet, so the first mover is
  // fetched after a physics step. It is only made current here; ToggleMovement sets it going.
  engine::Weak<StackController> self(this);
  ZelkorCoroutine::CoroutineController::DoAfterFixedUpdate([self] {
    StackController* stack = self.Get();
    if (stack == nullptr) return;
    if (stack->Mover != nullptr) stack->Mover->Deactivate();
    stack->Mover = stack->_path != nullptr ? stack->_path->Mover() : nullptr;
  });
  UpdateCharacterPosition();
  _isInitialized = true;
}

void StackController::SetTargets() {
  // Only the first log snaps: with the leader at z = 0 facing +z, the logs settle at 0, −2, −4 and
  // so on. Order equals the index in Logs, which the sorting in AddLog and RemoveLog relies on.
  Logs[0]->ConnectTo(Leader(), true);
  for (std::size_t i = 0; i < Logs.size(); ++i) {
    Logs[i]->Initialize(this, static_cast<int>(i));
    Logs[i]->ToggleTrigger(false);
    if (i + 1 < Logs.size()) Logs[i + 1]->ConnectTo(Logs[i], false);
  }
  // A level of 7 with 5 logs fills 5; a level of 0 fills none. A log is filled before its colour
  // is asked for, so it counts towards its own gradient position.
  const int starting = std::min(PlayerData::Instance().LogUpgradeLevel(), static_cast<int>(Logs.size()));
  for (int i = 0; i < starting; ++i) {
    LogBehaviour* log = Logs[static_cast<std::size_t>(i)];
    log->ToggleLog(true);
    log->ToggleRenderer(true);
    log->SetColor(GetNextLogColor());
  }
  ParkEmptyTail();
  if (_character != nullptr) _character->SetText(ActiveLogCount());
}

// An empty log with a full one behind it must keep following, or the chain would break there. For
// full, empty, full, empty, empty, followed is 3: the second log still follows and the last two
// are parked. Going front to back lets an unparked log settle behind one already in place.
void StackController::ParkEmptyTail() {
  std::size_t followed = 0;  // logs up to the last full one
  for (std::size_t i = 0; i < Logs.size(); ++i) {
    if (Logs[i]->IsFull) followed = i + 1;
  }
  for (std::size_t i = 0; i < Logs.size(); ++i) Logs[i]->SetParked(i >= followed);
}

void StackController::RegisterEvents() {
  UpgradeController::LogUpgraded.Subscribe(this, &StackController::LogUpgraded);
  JumpPoint::JumpPointEnter.Subscribe(this, &StackController::OnJumpPointEnter);
  PathBehaviour::StackEnter.Subscribe(this, &StackController::OnPathEnter);
  PathBehaviour::StackExit.Subscribe(this, &StackController::OnPathExit);
  GroundCheckBehaviour::OnGroundEnter.Subscribe(this, &StackController::OnGroundEnter);
  BoosterBehaviour::BoosterEnter.Subscribe(this, &StackController::OnBoosterEnter);
  BoosterBehaviour::BoosterExit.Subscribe(this, &StackController::OnBoosterExit);
  _registered = true;
}

// The events are class-wide and can outlive the stack, so each Subscribe in RegisterEvents needs
// its match here. The flag makes a repeated call harmless.
void StackController::Dispose() {
  if (!_registered) return;
  UpgradeController::LogUpgraded.Unsubscribe(this, &StackController::LogUpgraded);
  JumpPoint::JumpPointEnter.Unsubscribe(this, &StackController::OnJumpPointEnter);
  PathBehaviour::StackEnter.Unsubscribe(this, &StackController::OnPathEnter);
  PathBehaviour::StackExit.Unsubscribe(this, &StackController::OnPathExit);
  GroundCheckBehaviour::OnGroundEnter.Unsubscribe(this, &StackController::OnGroundEnter);
  BoosterBehaviour::BoosterEnter.Unsubscribe(this, &StackController::OnBoosterEnter);
  BoosterBehaviour::BoosterExit.Unsubscribe(this, &StackController::OnBoosterExit);
  _registered = false;
}

void StackController::OnDestroy() {
  Dispose();
  if (_airMovement) _airMovement->Dispose();
  if (LeaderLogBehaviour* leader = _leader.Get(); leader != nullptr && leader->GetStackController() == this) {
    _leader.Reset();
  }
}

glm::vec4 StackController::GetNextLogColor() const {
  // 3 full logs of 12 give 0.25; the lower bound of 1 avoids dividing by zero in a stack without
  // logs.
  const float t = static_cast<float>(ActiveLogCount()) / static_cast<float>(std::max<std::size_t>(Logs.size(), 1));
  return StackColor.Evaluate(t);
}

void StackController::AddLog(int count) {
  std::vector<LogBehaviour*> candidates;
  for (LogBehaviour* log : Logs) {
    if (!log->IsFull) candidates.push_back(log);
  }
  // Lowest Order first, so gaps close from the front. Asking for 5 with 3 empty logs fills 3.
  // Without the clamp, −1 cast to size_t would be a huge number and fill every empty log.
  std::sort(candidates.begin(), candidates.end(), [](auto* a, auto* b) { return a->Order < b->Order; });
  if (count < 0) count = 0;
  if (candidates.size() > static_cast<std::size_t>(count)) candidates.resize(static_cast<std::size_t>(count));
  for (LogBehaviour* log : candidates) AddLog(log);
  if (_character != nullptr) _character->SetText(ActiveLogCount());
}

void StackController::AddLog(LogBehaviour* log) {
  log->ToggleLog(true);
  // Unparking comes before the log is shown, so it appears and bursts at its place in the chain,
  // not where it was parked.
  ParkEmptyTail();
  log->ToggleRenderer(true);
  log->PlayAddParticle();
  log->SetColor(GetNextLogColor());
  LogAdded.Raise(ActiveLogCount());
}

void StackController::RemoveLog(int count) {
  // Removal works from the back on a local copy. With Orders 0 to 9 full and a count of 3, logs 9,
  // 8 and 7 go; the particle is placed at 7 before that log is emptied.
  std::vector<LogBehaviour*> candidates = ActiveLogs();
  std::sort(candidates.begin(), candidates.end(), [](auto* a, auto* b) { return a->Order > b->Order; });
  if (count < 0) count = 0;
  if (candidates.size() > static_cast<std::size_t>(count)) candidates.resize(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (i + 1 == candidates.size() && _removeParticle != nullptr) {
      _removeParticle->GetTransform().SetPosition(candidates[i]->GetTransform().Position());
      _removeParticle->Play();
    }
    RemoveLog(candidates[i]);
  }
  if (_character != nullptr) _character->SetText(ActiveLogCount());
}

void StackController::RemoveLog(LogBehaviour* log) {
  log->KillLog();
  ParkEmptyTail();
  const auto remaining = ActiveLogCount();
  // Losing the last log ends the run in place of raising LogRemoved, so its listeners get no count
  // of 0 from here.
  if (remaining == 0) {
    EndGame();
  } else {
    LogRemoved.Raise(remaining);
  }
}

void StackController::EndGame() {
  _runFailed = true;
  ChangeTrailParticle(LogTrailParticle::None);
  engine::Log::Info("game failed");
  OnLogsEmptied.Raise();
}

void StackController::UpdateCharacterPosition() {
  const std::vector<LogBehaviour*>& active = FullLogs();
  if (!active.empty() && _character != nullptr) _character->AttachTo(active.front(), false, 0.2F, false, nullptr);
}

void StackController::ChangeTrailParticle(LogTrailParticle particle) {
  _currentTrailParticle = particle;
  for (LogBehaviour* log : Logs) log->PlayTrailParticle(LogTrailParticle::None);
  if (particle == LogTrailParticle::None) return;
  const std::vector<LogBehaviour*>& active = FullLogs();
  // Every third full log carries a trail: with 8 full logs, positions 0, 3 and 6 of the full list.
  for (std::size_t i = 0; i < active.size(); i += 3) active[i]->PlayTrailParticle(particle);
}

void StackController::ToggleMovement(bool toggle) {
  if (Mover == nullptr) return;
  if (toggle) {
    Mover->Activate();
  } else {
    Mover->Deactivate();
  }
}

void StackController::ToggleLogTriggers(bool toggle) {
  for (LogBehaviour* log : Logs) log->ToggleTrigger(toggle && log->IsFull);
}

void StackController::ChangeMovementType(MovementBehaviour* mover, bool startMovement) {
  // The old mover stops before the new one starts, so the two do not drive the leader at once. A
  // null mover leaves the stack without one.
  if (Mover != nullptr) Mover->Deactivate();
  Mover = mover;
  if (startMovement && mover != nullptr) mover->Activate();
}

void StackController::LogUpgraded(int /*level*/) { AddLog(1); }

void StackController::OnPathEnter(PathBehaviour* path) {
  // Straight after a forced jump the leader may still touch a path; without the cool-down that
  // contact would take it back from the air mover.
  if (_finishJumpEntered || _jumpCoolDown || path == nullptr) return;
  const LogTrailParticle particle = path->IsBooster() ? LogTrailParticle::Booster : LogTrailParticle::Platform;
  if (Mover != path->Mover()) {
    ChangeTrailParticle(particle);
    ChangeMovementType(path->Mover(), true);
  }
}

// Leaving a path hides the trails but keeps its mover current.
void StackController::OnPathExit(PathBehaviour* /*path*/) { ChangeTrailParticle(LogTrailParticle::None); }

void StackController::OnGroundEnter() { EndGame(); }

void StackController::OnBoosterEnter() {
  LeaderLogBehaviour* leader = Leader();
  if (_cameraTarget != nullptr && leader != nullptr) _cameraTarget->SetSource(&leader->GetTransform());
  CameraController::ChangeCamera(CameraType::BoosterCamera);
  if (_cameraTarget != nullptr) CameraController::SetTarget(&_cameraTarget->GetTransform(), nullptr);
}

void StackController::OnBoosterExit() {
  CameraController::ChangeCamera(CameraType::FollowCamera);
  if (LeaderLogBehaviour* leader = Leader()) CameraController::SetTarget(&leader->GetTransform(), nullptr);
}

void StackController::OnJumpPointEnter(LogBehaviour* log, JumpPoint* jumpPoint) {
  if (log == nullptr || jumpPoint == nullptr || Mover == nullptr) return;
  // A stack whose run has failed may still slide (and pick up logs) into a jump point: no launch and no hint.
  if (_runFailed) return;
  const bool inAir = Mover == _airMovement.get();
  if (inAir && !jumpPoint->FinishJump() && !jumpPoint->ForceJump()) return;

  auto& data = ::Game::Scripts::Models::PlayerData::Instance();
  // The first jump stops time until the hint's callback sets the scale back to 1. The method does
  // not wait for it: the launch below is set up in this same call.
  if (!data.DiveTutorialShown()) {
    data.SetDiveTutorialShown(true);
    engine::World::Current().GetTime().SetTimeScale(0.0F);
    TutorialController::Instance()->Play(TutorialType::Tap,
                                         [] { engine::World::Current().GetTime().SetTimeScale(1.0F); },
                                         "RELEASE TO FLY", 1.0F);
  }
  jumpPoint->Deactivate();

  // Upward angles are positive. A velocity of (0, 30, 120) has length 123.7 and angle 14°, so it
  // is kept. (0, 60, 80) has length 100, raised to 110, and angle 36.9°, so the 20° direction
  // replaces it and the launch at power 1 is about (0, 37.6, 103.4).
  const glm::vec3 velocity = Mover->Velocity;
  glm::vec3 dir = engine::math::SafeNormalize(velocity);
  const float speed = std::clamp(glm::length(velocity), kMinJumpSpeed, kMaxJumpSpeed);
  const float angle = engine::math::SignedAngle(dir, glm::vec3(0.0F, 0.0F, 1.0F), glm::vec3(1.0F, 0.0F, 0.0F));
  if (angle > kMaxJumpAngle || jumpPoint->ForceJump()) {
    dir.y = _maxJumpDir.y;
    dir.z = _maxJumpDir.z;
  }
  if (angle < 0.0F && !jumpPoint->ForceJump()) return;

  InputValid = false;
  engine::Weak<StackController> self(this);
  if (jumpPoint->ForceJump()) {
    if (jumpPoint->FinishJump()) _finishJumpEntered = true;
    if (auto* body = Mover->PhysicsBody()) body->SetVelocity(glm::vec3(0.0F));
    _jumpCoolDown = true;
    engine::Tweens::DelayedCall(kJumpCoolDownSeconds, [self] {
      if (StackController* stack = self.Get()) stack->_jumpCoolDown = false;
    });
  }
  engine::Tweens::DelayedCall(kJumpCoolDownSeconds, [] { InputValid = true; });
  ChangeMovementType(_airMovement.get(), true);
  if (auto* body = log->PhysicsBody()) {
    const float power = jumpPoint->Power();
    // Set after the mover switch, so what stopping and starting movers does to the body comes
    // first and cannot replace it. The sideways part is dropped.
    body->SetVelocity(glm::vec3(0.0F, speed * dir.y * power, speed * dir.z * power));
  }
}

void StackController::Update() {
  if (!_isInitialized) return;
  if (_airMovement) _airMovement->Tick();
  if (auto* input = engine::World::Current().GetSystem<engine::Input>()) {
    if (input->GetKeyDown(engine::KeyCode::Z)) AddLog(5);
    if (input->GetKeyDown(engine::KeyCode::X)) RemoveLog(3);
  }
}

void StackController::FixedUpdate() {
  // The air mover is ticked whichever mover is current, because it measures the leader's velocity
  // even while inactive.
  if (_isInitialized && _airMovement) _airMovement->FixedTick();
}

}  // namespace CpiTemplate::Game::Scripts
