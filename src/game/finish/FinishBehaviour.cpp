/*
 * Runs the end of a level, from the leading log's entry to the reward. Entry comes through the
 * trigger volume or through FinishCheckBehaviour's line test, and both end in Complete, which
 * switches the camera and arms the downward push in FixedUpdate. Zones then report through the
 * static events hooked up in Initialize, and CompleteFinishSequence turns the recorded zone into
 * one multiplier event. StartFinishSequence is a separate path that frees the logs, stacks them in
 * a routine and hands over to the variant's OnStackReady. Dispose undoes the subscriptions and
 * stops both routines.
 */
#include "game/finish/FinishBehaviour.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TransformTweens.h"
#include "game/camera/CameraController.h"
#include "game/finish/FinishMultiplierBehaviour.h"
#include "game/flow/PlayerController.h"
#include "game/runner/CharacterBehaviour.h"
#include "game/runner/JointBehaviour.h"
#include "game/runner/LeaderLogBehaviour.h"
#include "game/runner/StackController.h"

namespace CpiTemplate::Game::Scripts {

// --- FinishBehaviour -----------------------------------------------------------

void FinishBehaviour::Awake() {
  _collider = GetComponent<engine::Collider>();
  // The trigger stays off until Initialize has set Player and subscribed to the zones, so an early
  // contact cannot enter the finish.
  if (_collider != nullptr) _collider->SetEnabled(false);
}

// Without a stack point the finish's own position is used. The value serves both as the first
// stacking slot and as the z line tested by FinishCheckBehaviour.
glm::vec3 FinishBehaviour::InitialPosition() const {
  return _initialStackPoint != nullptr ? _initialStackPoint->Position() : GetTransform().Position();
}

StackController* FinishBehaviour::Stack() const { return Player != nullptr ? Player->Stack() : nullptr; }

// Each call asks the stack again and returns an empty list when there is no player or stack, so
// callers can loop over the result without a null check.
std::vector<LogBehaviour*> FinishBehaviour::Logs() const {
  StackController* stack = Stack();
  return stack != nullptr ? stack->ActiveLogs() : std::vector<LogBehaviour*>{};
}

void FinishBehaviour::Initialize(PlayerController* player) {
  Player = player;
  FinishMultiplierBehaviour::LogEnter.Subscribe(this, &FinishBehaviour::HandleLogEnter);
  FinishMultiplierBehaviour::Finished.Subscribe(this, &FinishBehaviour::HandleFinished);
  _subscribed = true;
  if (_collider != nullptr) _collider->SetEnabled(true);
}

// May run twice, once by an explicit call and again from OnDestroy; _subscribed keeps the second
// run from unsubscribing again. TryCurrent is used because there may be no world left at
// destruction. Clearing _started and _completed lets both sequences run again.
void FinishBehaviour::Dispose() {
  if (_subscribed) {
    FinishMultiplierBehaviour::LogEnter.Unsubscribe(this, &FinishBehaviour::HandleLogEnter);
    FinishMultiplierBehaviour::Finished.Unsubscribe(this, &FinishBehaviour::HandleFinished);
    _subscribed = false;
  }
  if (auto* world = engine::World::TryCurrent()) {
    world->GetRoutines().Stop(_createStackRoutine);
    world->GetRoutines().Stop(_reorderStackRoutine);
  }
  _started = false;
  _completed = false;
}

void FinishBehaviour::OnTriggerEnter(engine::Collider& other) {
  // Only a leading log enters the finish; the search through the parents also accepts a collider
  // on one of its child objects.
  if (auto* leader = other.GetGameObject().GetComponentInParent<LeaderLogBehaviour>()) Complete(leader);
}

void FinishBehaviour::CompleteExternally(LeaderLogBehaviour* leaderLog) {
  if (StackController::Leader() != nullptr) StackController::Leader()->ToggleShadow(false);
  Complete(leaderLog);
}

void FinishBehaviour::Complete(LeaderLogBehaviour* leaderLog) {
  if (StackController* stack = Stack()) stack->ToggleLogTriggers(true);
  OnPlayerReached.Raise();
  CameraController::ChangeCamera(CameraType::FinishCamera);
  if (Player != nullptr && Player->Character() != nullptr) {
    engine::Transform* character = &Player->Character()->GetTransform();
    CameraController::SetTarget(character, character);
  }
  // Read after ChangeCamera, so the offset goes to the camera that is current once the switch is
  // made.
  if (auto* camera = CameraController::CurrentCamera()) {
    if (auto* body = camera->GetTransposer()) body->m_FollowOffset = glm::vec3(52.7F, 52.3F, -26.5F);
  }
  // These two fields arm FixedUpdate, which does nothing until both are set.
  _leaderLog = leaderLog;
  _playerReached = true;
}

void FinishBehaviour::FixedUpdate() {
  if (!_playerReached || _leaderLog == nullptr) return;
  if (auto* body = _leaderLog->PhysicsBody()) {
    body->AddForce(glm::vec3(0.0F, -PressDownForce, 0.0F), engine::ForceMode::Force);
  }
}

void FinishBehaviour::OnFinished(FinishMultiplierBehaviour* zone) {
  // Must be set before CompleteFinishSequence, which reads the multiplier from it. If another zone
  // is reported later, the field changes but the reward is not raised again.
  CurrentFinishMultiplier = zone;
  CompleteFinishSequence();
  if (Player != nullptr) {
    if (CharacterBehaviour* character = Player->Character()) {
      character->Detach(nullptr);
      character->ChangeAnimation(AnimationType::Dance);
      engine::Transform* t = &character->GetTransform();
      CameraController::SetTarget(t, t);
    }
  }
  for (LogBehaviour* log : Logs()) log->ToggleRenderer(false);
}

void FinishBehaviour::CompleteFinishSequence() {
  if (_completed) return;
  // Set before the hook and the event, so a listener that calls back in here returns at once
  // instead of paying twice.
  _completed = true;
  OnFinishSequenceCompleted();
  // Without a zone (a throwing finish whose last log reached none) the level pays the base reward.
  FinishSequenceCompleted.Raise(CurrentFinishMultiplier != nullptr ? CurrentFinishMultiplier->Multiplier() : 1);
}

void FinishBehaviour::StartFinishSequence() {
  if (_started) return;
  _started = true;
  if (_path != nullptr) _path->SetActive(false);
  OnFinishSequenceStarted();
  // The joints are broken before stacking so that each log can be moved to its slot without its
  // joint tying it to another body.
  for (LogBehaviour* log : Logs()) {
    if (log->Joint != nullptr) log->Joint->Break();
  }
  if (StackController* stack = Stack()) {
    stack->ChangeTrailParticle(LogTrailParticle::None);
    stack->ToggleMovement(false);
  }
  CameraController::ChangeCamera(CameraType::FinishCamera);
  if (LeaderLogBehaviour* leader = StackController::Leader()) CameraController::SetTarget(&leader->GetTransform(), nullptr);
  // This only starts the routine. FinishSequenceStarted is raised right after it, before the stack
  // is complete; OnStackReady marks the end of the stacking.
  CreateStack([this] { OnStackReady(); });
  FinishSequenceStarted.Raise();
}

void FinishBehaviour::CreateStack(std::function<void()> onComplete) {
  auto& routines = engine::World::Current().GetRoutines();
  // Stopping the previous run first keeps two stacking routines from moving the same logs.
  routines.Stop(_createStackRoutine);
  _createStackRoutine = routines.Start(CreateStackRoutine(std::move(onComplete)), this);
}

void FinishBehaviour::ReorderStack(float duration, std::function<void()> onComplete) {
  auto& routines = engine::World::Current().GetRoutines();
  routines.Stop(_reorderStackRoutine);
  _reorderStackRoutine = routines.Start(ReorderRoutine(duration, std::move(onComplete)), this);
}

// Places the logs one at a time, waiting for each move and for the rider's jump onto that log
// before taking the next. With no logs it ends without calling onComplete, so OnStackReady is not
// reached.
engine::Routine FinishBehaviour::CreateStackRoutine(std::function<void()> onComplete) {
  if (Logs().empty()) co_return;
  glm::vec3 slot = InitialPosition();
  const glm::quat rotation = engine::math::Euler(0.0F, 0.0F, 90.0F);
  constexpr float kMove = 0.05F;
  for (std::size_t i = 0; i < Logs().size(); ++i) {
    if (i > 0) {
      // Fills rows of three. From a start at x 0, y 0 the slots are (0, 0), (2, 0), (4, 0), and
      // then index 3 returns to x 0 and rises to y 16.
      if (i % static_cast<std::size_t>(_stackFrequency) != 0) {
        slot.x += StackOffset;
      } else {
        slot.x = InitialPosition().x;
        slot.y += _verticalOffset;
      }
    }
    LogBehaviour* log = Logs()[i];
    engine::TransformTweens::DOKill(log->GetTransform());
    log->ToggleRenderer(false);
    // Shared by the tween callback, the attach callback and the wait below, so the flag lives as
    // long as any of them holds it.
    auto waiting = std::make_shared<bool>(true);
    engine::Weak<LogBehaviour> weakLog(log);
    engine::Weak<FinishBehaviour> self(this);
    engine::TransformTweens::DOMove(log->GetTransform(), slot, kMove).OnComplete([weakLog, self, waiting] {
      LogBehaviour* l = weakLog.Get();
      FinishBehaviour* finish = self.Get();
      // If the log or the finish is gone, or there is no rider below, the flag must still be
      // cleared, or the routine would wait forever.
      if (l == nullptr || finish == nullptr) {
        *waiting = false;
        return;
      }
      l->ToggleRenderer(true);
      CharacterBehaviour* character = finish->Player != nullptr ? finish->Player->Character() : nullptr;
      if (character == nullptr) {
        *waiting = false;
        return;
      }
      character->ChangeAnimation(AnimationType::Jump);
      character->AttachTo(l, false, kMove, true, [weakLog, waiting] {
        if (LogBehaviour* target = weakLog.Get()) CameraController::SetTarget(&target->GetTransform(), nullptr);
        *waiting = false;
      });
    });
    // Turns the log during the same 0.05 s as the move; the wait does not depend on this tween.
    engine::TransformTweens::DOLocalRotateQuaternion(log->GetTransform(), rotation, kMove);
    engine::WaitUntil untilPlaced{[waiting] { return !*waiting; }};
    co_yield std::move(untilPlaced);
  }
  if (onComplete) onComplete();
}

engine::Routine FinishBehaviour::ReorderRoutine(float duration, std::function<void()> onComplete) {
  auto logs = Logs();
  if (logs.empty()) co_return;
  // The total time is split evenly over the logs present at the start: 0.2 s with four logs gives
  // 0.05 s each.
  const float perLog = duration / static_cast<float>(logs.size());
  // Subtracting twice the down vector raises the first slot by 2. With the first log at y 1, the
  // logs go to y 3, 5, 7 and so on, all at the first log's x and z.
  glm::vec3 slot = logs.front()->GetTransform().Position() - 2.0F * glm::vec3(0.0F, -1.0F, 0.0F);
  // The list is read again on every pass because logs may leave the stack while the routine waits.
  for (std::size_t i = 0; i < Logs().size(); ++i) {
    LogBehaviour* log = Logs()[i];
    engine::TransformTweens::DOKill(log->GetTransform());
    auto done = std::make_shared<bool>(false);
    engine::TransformTweens::DOMove(log->GetTransform(), slot, perLog).OnComplete([done] { *done = true; });
    engine::WaitUntil untilMoved{[done] { return *done; }};
    co_yield std::move(untilMoved);
    slot.y += 2.0F;
  }
  if (onComplete) onComplete();
}

// --- ScrapingFinishBehaviour -----------------------------------------------------

void ScrapingFinishBehaviour::OnStackReady() {
  if (Player != nullptr && Player->Character() != nullptr) Player->Character()->ChangeAnimation(AnimationType::Run);
}

void ScrapingFinishBehaviour::OnLogEnterFinishPoint(FinishMultiplierBehaviour* multiplier, LogBehaviour* log) {
  if (log != nullptr) log->ToggleRenderer(false);
  if (multiplier != nullptr) {
    multiplier->PlayParticle();
    multiplier->PlayHighLight();
  }
}

void ScrapingFinishBehaviour::Initialize(PlayerController* player) {
  // The base subscribes to the zones; the stack's removal events are added here with their own
  // flag, so Dispose can release each set once.
  FinishBehaviour::Initialize(player);
  StackController::LogRemoved.Subscribe(this, &ScrapingFinishBehaviour::OnLogRemoved);
  StackController::OnLogsEmptied.Subscribe(this, &ScrapingFinishBehaviour::OnLogsEmptied);
  _countSubscribed = true;
}

void ScrapingFinishBehaviour::Dispose() {
  FinishBehaviour::Dispose();
  if (!_countSubscribed) return;
  StackController::LogRemoved.Unsubscribe(this, &ScrapingFinishBehaviour::OnLogRemoved);
  StackController::OnLogsEmptied.Unsubscribe(this, &ScrapingFinishBehaviour::OnLogsEmptied);
  _countSubscribed = false;
}

// Completion through an empty stack pays the multiplier of the zone set by OnFinished, or 1 if the
// rider has reached none.
void ScrapingFinishBehaviour::OnLogCountChanged(int count) {
  if (count > 0) {
    ReorderStack(0.2F, nullptr);
    return;
  }
  CompleteFinishSequence();
  if (Player != nullptr && Player->Character() != nullptr) Player->Character()->ChangeAnimation(AnimationType::Dance);
}

// --- ThrowingFinishBehaviour -----------------------------------------------------

void ThrowingFinishBehaviour::OnStackReady() {
  LeaderLogBehaviour* leader = StackController::Leader();
  if (_rotatingParent == nullptr || leader == nullptr) return;
  // The pivot moves to the leader before the logs are attached, so the stack tips around the
  // leader and the logs keep their world positions when parented.
  _rotatingParent->SetPosition(leader->GetTransform().Position());
  for (LogBehaviour* log : Logs()) log->GetTransform().SetParent(_rotatingParent, true);
  engine::Weak<ThrowingFinishBehaviour> self(this);
  // From an unrotated pivot, 90 degrees about x turns up into forward: a log 16 above the pivot
  // ends 16 ahead of it.
  engine::TransformTweens::DORotate(*_rotatingParent, glm::vec3(90.0F, 0.0F, 0.0F), 1.0F)
      .SetEase(engine::Ease::InQuad)
      .OnComplete([self] {
        ThrowingFinishBehaviour* finish = self.Get();
        if (finish == nullptr) return;
        auto logs = finish->Logs();
        if (logs.empty()) return;
        CameraController::SetTarget(&logs.front()->GetTransform(), nullptr);
        // Reversed so that the last log stays and the first slides furthest: three logs move 10, 5
        // and 0 units forward, and the camera follows the one moving 10.
        std::reverse(logs.begin(), logs.end());
        for (std::size_t i = 0; i < logs.size(); ++i) {
          LogBehaviour* log = logs[i];
          finish->_logsInMotion.push_back(log);
          const glm::vec3 target = log->GetTransform().Position() + static_cast<float>(i) * 5.0F * glm::vec3(0, 0, 1);
          engine::TransformTweens::DOMove(log->GetTransform(), target, 0.8F)
              .SetEase(engine::Ease::OutQuart)
              .OnComplete([self, log] {
                ThrowingFinishBehaviour* f = self.Get();
                if (f == nullptr) return;
                // The pointer is only compared, not followed. The finish completes when the last
                // slide has removed its entry.
                std::erase(f->_logsInMotion, log);
                if (f->_logsInMotion.empty()) f->CompleteFinishSequence();
              });
        }
      });
}

void ThrowingFinishBehaviour::OnLogEnterFinishPoint(FinishMultiplierBehaviour* multiplier, LogBehaviour* log) {
  const auto logs = Logs();
  // Only the last log in the stack's list decides the reward; if it enters several zones, the
  // latest one stands.
  if (!logs.empty() && log == logs.back()) CurrentFinishMultiplier = multiplier;
}

// --- FinishCheckBehaviour --------------------------------------------------------

void FinishCheckBehaviour::Awake() {
  _finishBehaviour = GetComponent<FinishBehaviour>();
  // The event is shared by all finishes, so an entry by either route sets _gameEnded and stops
  // this line check.
  FinishBehaviour::OnPlayerReached.Subscribe(this, &FinishCheckBehaviour::OnPlayerReached);
}

void FinishCheckBehaviour::OnDestroy() {
  FinishBehaviour::OnPlayerReached.Unsubscribe(this, &FinishCheckBehaviour::OnPlayerReached);
}

void FinishCheckBehaviour::Update() {
  if (_gameEnded || _logReached || _leader == nullptr || _finishBehaviour == nullptr) return;
  if (_leader->GetTransform().Position().z >= _finishBehaviour->InitialPosition().z) {
    // Set before the call so that the finish is entered from here only once.
    _logReached = true;
    _finishBehaviour->CompleteExternally(_leader);
  }
}

}  // namespace CpiTemplate::Game::Scripts
