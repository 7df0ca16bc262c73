/*
 * Moves a shown number to its target by adding, frame by frame, a share of the difference fixed at
 * the start. UpdateValue queues the completion, stops the old routine, then either starts
 * UpdateRoutine or goes straight to Finish. Both paths end in Finish, which sets the exact target,
 * redraws and raises UpdateComplete.
 */
#include "game/tools/ScientificNumberAnimator.h"

#include <memory>
#include <utility>

#include "engine/core/World.h"
#include "engine/ui/Text.h"

namespace Mirevo::FloatingPoint {

ScientificNumberAnimator::ScientificNumberAnimator(engine::Text& text, const ScientificFloat& value,
                                                   ScientificFloatFormatter formatter)
    : _text(&text), _value(value) {
  SetFormat(std::move(formatter));
}

// The routine uses this object across frames, so it has to stop before the members go.
ScientificNumberAnimator::~ScientificNumberAnimator() { StopRoutine(); }

engine::Component* ScientificNumberAnimator::Behaviour() const { return _text.Get(); }

void ScientificNumberAnimator::SetText(const std::string& text) const {
  if (engine::Text* label = _text.Get()) label->SetText(text);
}

void ScientificNumberAnimator::SetFormat(ScientificFloatFormatter formatter) {
  // Redraw calls _formatter unchecked, and an empty std::function throws when called, so the
  // default goes in first.
  _formatter = formatter ? std::move(formatter) : DefaultFormatter;
  Redraw();
}

bool ScientificNumberAnimator::IsUpdating() const {
  engine::World* world = engine::World::TryCurrent();
  return _updateRoutine && world != nullptr && world->GetRoutines().IsRunning(_updateRoutine);
}

void ScientificNumberAnimator::UpdateValue(const ScientificFloat& to, float timer, std::function<void()> onComplete) {
  const ScientificFloat target = to;  // `to` may be this animator's own value
  ScientificFloat difference = target - _value;
  // Shared because the callback is built before Subscribe returns the token it later needs to
  // detach itself.
  auto token = std::make_shared<engine::EventToken>();
  *token = UpdateComplete.Subscribe([this, token, done = std::move(onComplete)] {
    UpdateComplete.Unsubscribe(*token);
    if (done) done();
  });
  StopRoutine();

  engine::World* world = engine::World::TryCurrent();
  engine::Text* host = _text.Get();
  const bool canWait = world != nullptr && host != nullptr && !host->IsDestroyPending() &&
                       host->GetGameObject().ActiveInHierarchy();
  if (timer <= 0.0F || !canWait) {
    // Nothing to wait for (or nobody to wait on): the value jumps, and the callbacks run now.
    Finish(target);
    return;
  }
  _updateRoutine = world->GetRoutines().Start(UpdateRoutine(std::move(difference), target, timer), host);
}

void ScientificNumberAnimator::Dispose() {
  StopRoutine();
  UpdateComplete.Raise();
}

engine::Routine ScientificNumberAnimator::UpdateRoutine(ScientificFloat difference, ScientificFloat to, float timer) {
  const float total = timer;
  engine::Time& time = engine::World::Current().GetTime();
  while (timer > 0.0F) {
    co_yield nullptr;
    const float dt = time.DeltaTime();
    timer -= dt;
    // With a difference of 100 over 2 s, a 0.5 s frame adds 100 × 0.25 = 25. The last frame may
    // overshoot, which Finish corrects. This assignment raises no PropertyChanged.
    _value += difference * ScientificFloat(dt / total);
    Redraw();
  }
  // Cleared before Finish so that a completion calling UpdateValue does not stop the routine it
  // runs in, and the handle it stores is not wiped afterwards.
  _updateRoutine = {};
  Finish(to);
}

void ScientificNumberAnimator::Finish(const ScientificFloat& to) {
  // The same value object takes the target's parts, so its PropertyChanged subscribers hear it.
  _value.SetPrefix(to.Prefix());
  _value.SetPower(to.Power());
  Redraw();
  UpdateComplete.Raise();
}

void ScientificNumberAnimator::StopRoutine() {
  if (!_updateRoutine) return;
  if (engine::World* world = engine::World::TryCurrent()) world->GetRoutines().Stop(_updateRoutine);
  _updateRoutine = {};
}

void ScientificNumberAnimator::Redraw() const { SetText(_formatter(_value)); }

}  // namespace Mirevo::FloatingPoint
