/*
 * Plays a level without a person by raising pointer events and stepping the world at a fixed rate,
 * then grades a fast run against a slow one. During a run, subscribed game events fill the result
 * and end the loop, while the loop itself watches the stack for launches, landings and lost logs.
 * Each pass decides from the current physics state whether the screen is held, then advances the
 * world. The diving decision rests on raycasts against the platform layer and keeps no state, so
 * the in-game demo player can share it.
 */
#include "game/level/LevelBot.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>
#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/finish/FinishBehaviour.h"
#include "game/finish/FinishMultiplierBehaviour.h"
#include "game/flow/LevelBehaviour.h"
#include "game/flow/PlayerController.h"
#include "game/runner/AirMovementBehaviour.h"
#include "game/runner/BoosterBehaviour.h"
#include "game/runner/BoosterFollowMovementBehaviour.h"
#include "game/runner/InputController.h"
#include "game/runner/JumpPoint.h"
#include "game/runner/LeaderLogBehaviour.h"
#include "game/runner/PathBehaviour.h"
#include "game/runner/PathFollowMovementBehaviour.h"
#include "game/runner/StackController.h"

namespace CpiTemplate::Game::Scripts {
namespace {

constexpr float kFrame = 1.0F / 60.0F;

/// Where the leading log is (the origin when there is none).
glm::vec3 LeaderPosition() {
  const LeaderLogBehaviour* leader = StackController::Leader();
  return leader != nullptr ? leader->GetTransform().Position() : glm::vec3(0.0F);
}

/// Height of the leading log above the first platform below it, if one is within reach.
std::optional<float> HeightAboveTrack(engine::World& world, const glm::vec3& position) {
  auto* physics = world.GetSystem<engine::PhysicsWorld>();
  if (physics == nullptr) return std::nullopt;
  // The ray starts 10 units above the log so that a log level with the surface, or slightly sunk
  // into it, still finds it. For a log at y 20 it runs from 30 down to -370. A surface above the
  // log gives a negative height.
  const auto hit = physics->Raycast(position + glm::vec3(0.0F, 10.0F, 0.0F), glm::vec3(0.0F, -1.0F, 0.0F), 400.0F,
                                    engine::LayerMask::FromLayer(engine::layer::Platform));
  if (!hit) return std::nullopt;
  return position.y - hit->point.y;
}

/// True when track lies within reach below the point the stack reaches `seconds` from now; the finish
/// ramp counts only with `ramp`.
bool TrackAhead(engine::World& world, const glm::vec3& position, const glm::vec3& velocity, float seconds, float reach,
                bool ramp) {
  auto* physics = world.GetSystem<engine::PhysicsWorld>();
  if (physics == nullptr) return false;
  // A straight-line estimate that leaves gravity out, good enough for the fractions of a second
  // the callers ask for.
  const glm::vec3 ahead = position + velocity * seconds;
  // Adding 10 to the reach makes up for the raised start, so a reach of 120 ends 120 units below
  // the predicted point.
  const auto hit = physics->Raycast(ahead + glm::vec3(0.0F, 10.0F, 0.0F), glm::vec3(0.0F, -1.0F, 0.0F), reach + 10.0F,
                                    engine::LayerMask::FromLayer(engine::layer::Platform));
  if (!hit || hit->gameObject == nullptr) return false;
  return ramp || hit->gameObject->GetComponentInParent<FinishMultiplierBehaviour>() == nullptr;
}

/// True when an unheld flight from here comes down on a booster path: the stack's path through the air, in
/// steps of a thirtieth of a second for up to three seconds, first meets the top of a booster.
bool GlideLandsOnBooster(engine::World& world, glm::vec3 position, glm::vec3 velocity) {
  auto* physics = world.GetSystem<engine::PhysicsWorld>();
  if (physics == nullptr) return false;
  // The flight falls under the world's gravity plus the extra downward pull of the air movement;
  // leaving that out would predict landings too far ahead.
  const glm::vec3 gravity = physics->Gravity() - glm::vec3(0.0F, AirMovementBehaviour::CustomGravity, 0.0F);
  constexpr float kStep = 1.0F / 30.0F;
  for (float t = 0.0F; t < 3.0F; t += kStep) {
    const glm::vec3 next = position + velocity * kStep + 0.5F * gravity * kStep * kStep;
    const glm::vec3 move = next - position;
    const float length = glm::length(move);
    // A stack at rest may barely move in the first step, and dividing by that length would give no
    // usable direction. The velocity still grows below, so later steps are tested.
    if (length > 1e-4F) {
      // Each ray covers exactly one step and the next starts where it ended, so the traced path
      // has no gaps. The first hit settles the answer; a normal with y 0.5 is a surface tilted 60
      // degrees, the steepest that counts as a landing.
      const auto hit = physics->Raycast(position, move / length, length, engine::LayerMask::FromLayer(engine::layer::Platform));
      if (hit) {
        // The front or the underside of a booster is a crash, not a landing.
        if (hit->gameObject == nullptr || hit->normal.y < 0.5F) return false;
        const auto* path = hit->gameObject->GetComponentInParent<PathBehaviour>();
        return path != nullptr && path->IsBooster();
      }
    }
    position = next;
    velocity += gravity * kStep;
  }
  return false;
}

}  // namespace

const char* BotStyleName(BotStyle style) {
  switch (style) {
    case BotStyle::Diver:
      return "diver";
    case BotStyle::Glider:
      return "glider";
    case BotStyle::Novice:
      return "novice";
  }
  return "?";
}

// The first check that fails gives the reason, and multipliers are compared only once both runs
// are known to have finished. A fast x12 against a slow x12 is rejected, because a tie is not
// enough; x12 against x8 passes.
LevelVerdict LevelBot::Judge(const BotResult& fast, const BotResult& slow) {
  LevelVerdict verdict;
  auto unfinished = [](const char* who, const BotResult& r) {
    return fmt::format("the {} run did not finish: {}", who, r.Reason.empty() ? "no reason given" : r.Reason);
  };
  if (!fast.Finished) {
    verdict.Reason = unfinished(BotStyleName(FastStyle), fast);
  } else if (!slow.Finished) {
    verdict.Reason = unfinished(BotStyleName(SlowStyle), slow);
  } else if (fast.Multiplier < SkilledMultiplier) {
    verdict.Reason = fmt::format("the {} run earned only x{} (zone {}); a skilled run should reach x{}",
                                 BotStyleName(FastStyle), fast.Multiplier, fast.Zone, SkilledMultiplier);
  } else if (fast.Multiplier <= slow.Multiplier) {
    verdict.Reason = fmt::format("the {} run earned x{} (zone {}), not more than the {} run's x{} (zone {})",
                                 BotStyleName(FastStyle), fast.Multiplier, fast.Zone, BotStyleName(SlowStyle),
                                 slow.Multiplier, slow.Zone);
  } else {
    verdict.Ok = true;
  }
  return verdict;
}

bool LevelBot::DiverHolds(engine::World& world, const StackController& stack) {
  LeaderLogBehaviour* leader = StackController::Leader();
  // Holding matters only while the air movement drives the stack, so on a path the answer is no.
  if (leader == nullptr || stack.Mover == nullptr || stack.Mover != stack.AirMovement()) return false;
  // The finish flight it glides all the way: the farther the rider lands on the ramp, the higher the
  // multiplier.
  if (stack.FinishJumpEntered()) return false;
  const engine::Rigidbody* body = leader->PhysicsBody();
  if (body == nullptr) return false;
  const glm::vec3 position = leader->GetTransform().Position();
  const glm::vec3 v = body->Velocity();
  // Asked before TrackAhead, because a booster is on the platform layer too and would count as
  // track to dive for. Holding would bend the flight away from the predicted landing.
  if (GlideLandsOnBooster(world, position, v)) return false;
  // Holds from the launch on, to land early on the downhill, as long as the point a third of a second
  // ahead has track close below it (over a gap it glides).
  return TrackAhead(world, position, v, 0.35F, 120.0F, false);
}

// The event handlers capture this function's locals by reference, so every way out after the first
// Subscribe has to pass the Unsubscribe calls at the end; an early return in between would leave
// handlers writing to dead variables.
BotResult LevelBot::Play(engine::World& world, QuendraLevelBehaviour& level, BotStyle style, float maxSeconds) {
  BotResult result;
  auto& time = world.GetTime();
  float startTime = 0.0F;
  // Reads startTime by reference, so stamps count from the first touch once it is set below.
  auto stamp = [&] {
    const glm::vec3 p = LeaderPosition();
    return fmt::format("{:5.2f}s z {:6.0f} y {:5.0f}", time.UnscaledTime() - startTime, p.z, p.y);
  };
  auto note = [&](const std::string& what) { result.Events.push_back(stamp() + " " + what); };

  bool ended = false;
  auto success = PlayerController::Success.Subscribe([&](int multiplier) {
    result.Finished = true;
    result.Multiplier = multiplier;
    ended = true;
    note(fmt::format("finished x{}", multiplier));
  });
  auto failed = PlayerController::Failed.Subscribe([&] {
    result.Failed = true;
    ended = true;
    const glm::vec3 p = LeaderPosition();
    result.Reason = fmt::format("the run failed with the leading log at ({:.0f}, {:.1f}, {:.1f})", p.x, p.y, p.z);
    note("failed");
  });
  auto jumped = JumpPoint::JumpPointEnter.Subscribe([&](LogBehaviour*, JumpPoint* point) {
    StackController* stack = level.Player != nullptr ? level.Player->Stack() : nullptr;
    const float speed = stack != nullptr && stack->Mover != nullptr ? glm::length(stack->Mover->Velocity) : 0.0F;
    // The zero test keeps the speed of the first finish jump entry; later entries do not overwrite
    // it.
    if (point->FinishJump() && result.FinishJumpSpeed == 0.0F) result.FinishJumpSpeed = speed;
    note(fmt::format("jump point{}{} at {:.0f} u/s", point->FinishJump() ? " finish" : "",
                     point->ForceJump() ? " forced" : "", speed));
  });
  auto boosted = BoosterBehaviour::BoosterExit.Subscribe([&] {
    ++result.BoostersRidden;
    note("booster end");
  });
  auto reached = FinishBehaviour::OnPlayerReached.Subscribe([&] {
    LeaderLogBehaviour* leader = StackController::Leader();
    const engine::Rigidbody* body = leader != nullptr ? leader->PhysicsBody() : nullptr;
    const glm::vec3 v = body != nullptr ? body->Velocity() : glm::vec3(0.0F);
    note(fmt::format("finish line, velocity ({:.0f}, {:.0f})", v.y, v.z));
  });
  auto zoned = FinishMultiplierBehaviour::Finished.Subscribe([&](FinishMultiplierBehaviour* zone) {
    const std::string& name = zone->GetGameObject().Name();
    // rfind with position 0 is a starts-with test, and the number follows the four letters:
    // "Zone3" gives 3. The first zone with a non-zero number is kept.
    if (name.rfind("Zone", 0) == 0 && result.Zone == 0) result.Zone = std::atoi(name.c_str() + 4);
    note(fmt::format("rider in {} (x{})", name, zone->Multiplier()));
  });

  bool holding = false;
  // Raises an event only when the state changes, so the loop can call it every frame without
  // sending repeated presses.
  auto press = [&](bool down) {
    if (down == holding) return;
    holding = down;
    if (down) {
      InputController::PointerDown.Raise(glm::vec2(200.0F, 400.0F));
    } else {
      InputController::PointerUp.Raise();
    }
  };

  // One frame for the stack's hand-over to its starting path, then the first touch.
  world.Step(kFrame);
  world.Step(kFrame);
  if (level.Player != nullptr) level.Player->StartGame();
  startTime = time.UnscaledTime();

  // The null mover and the count of -1 mark "nothing seen yet": the first mover is noted as a
  // change, while the first log count is taken silently.
  const MovementBehaviour* lastMover = nullptr;
  int lastLogs = -1;
  float flightStart = 0.0F;
  bool diving = false;
  bool diveDone = false;
  // Measured in unscaled time, so the limit also runs out when the game stays frozen at time scale
  // 0.
  while (!ended && time.UnscaledTime() - startTime < maxSeconds) {
    // The first jump of a player's life freezes the game until a touch.
    if (time.TimeScale() == 0.0F) {
      // The step between press and release lets the game see the touch. If a dive already holds
      // the screen, this press raises nothing; the release then frees it, so a later press counts
      // as a new touch.
      press(true);
      world.Step(kFrame);
      press(false);
    }
    StackController* stack = level.Player != nullptr ? level.Player->Stack() : nullptr;
    LeaderLogBehaviour* leader = StackController::Leader();
    engine::Rigidbody* body = leader != nullptr ? leader->PhysicsBody() : nullptr;
    const float now = time.UnscaledTime() - startTime;
    if (stack != nullptr && leader != nullptr) {
      const glm::vec3 position = leader->GetTransform().Position();
      const bool inAir = stack->Mover == stack->AirMovement();
      if (stack->Mover != lastMover) {
        if (inAir) {
          const glm::vec3 v = body != nullptr ? body->Velocity() : glm::vec3(0.0F);
          note(fmt::format("launch ({:.0f}, {:.0f}) {:.0f} u/s", v.y, v.z, glm::length(v)));
          // Every launch opens a new flight, and clearing both dive flags gives the novice its one
          // dive again.
          flightStart = now;
          diving = false;
          diveDone = false;
        } else if (const auto* follow = dynamic_cast<const PathFollowMovementBehaviour*>(stack->Mover)) {
          // A flight is measured when a path takes over from the air: launched at 4.0 s and landed
          // at 6.5 s counts 2.5 s. One that ends the run in the air is not included.
          if (lastMover == stack->AirMovement()) result.LongestFlight = std::max(result.LongestFlight, now - flightStart);
          // A booster mover passes the path test above as well, so this second cast tells the two
          // apart.
          note(fmt::format("{} at {:.0f} u/s", dynamic_cast<const BoosterFollowMovementBehaviour*>(follow) != nullptr
                                                   ? "booster"
                                                   : "path",
                           follow->MovementSpeed()));
        }
        lastMover = stack->Mover;
      }
      const int logs = static_cast<int>(stack->ActiveLogs().size());
      if (logs != lastLogs) {
        if (lastLogs >= 0) {
          const auto height = HeightAboveTrack(world, position);
          // A height of -1.0 in the log stands for no platform within reach of the ray.
          note(fmt::format("logs {} -> {} at height {:.1f}", lastLogs, logs, height ? *height : -1.0F));
        }
        lastLogs = logs;
      }

      // Stays false outside a flight, so the press below lets go as soon as the stack lands.
      bool dive = false;
      if (inAir && body != nullptr) {
        const glm::vec3 v = body->Velocity();
        const float flying = now - flightStart;
        switch (style) {
          case BotStyle::Diver:
            dive = DiverHolds(world, *stack);
            break;
          case BotStyle::Glider:
            break;
          case BotStyle::Novice: {
            // One late, short dive a flight, the finish flight too: starts well after the top of the arc
            // and lets go high above the track.
            const auto height = HeightAboveTrack(world, position);
            // Example: 0.7 s into the flight, falling at 20 and 30 units up with track ahead, the
            // novice dives; at a height of 14 or less it lets go.
            const bool wanted = flying > 0.6F && v.y < -15.0F && height && *height > 14.0F &&
                                TrackAhead(world, position, v, 0.5F, 60.0F, true);
            // diving still holds the previous frame's decision here, so this catches the moment
            // the dive ends. From then on dive stays false until the next launch, even if the
            // conditions hold again.
            if (diving && !wanted) diveDone = true;
            dive = wanted && !diveDone;
            break;
          }
        }
      }
      diving = dive;
      press(dive);
    } else {
      // Without a stack or leader there is nothing to steer, so a held touch is released.
      press(false);
    }
    world.Step(kFrame);
  }
  // The run can end in the middle of a dive; this keeps the input controller from being left with
  // the pointer down.
  press(false);
  result.Seconds = time.UnscaledTime() - startTime;
  if (level.Player != nullptr && level.Player->Stack() != nullptr) {
    result.LogsAtEnd = static_cast<int>(level.Player->Stack()->ActiveLogs().size());
  }
  // Neither end event came, so the time limit stopped the loop. A failed run has already set its
  // own reason, which this must not replace.
  if (!ended) {
    const glm::vec3 p = LeaderPosition();
    result.Reason = fmt::format("the level did not end in {:.0f} s; the leading log rests at ({:.0f}, {:.1f}, {:.1f})",
                                maxSeconds, p.x, p.y, p.z);
  }
  PlayerController::Success.Unsubscribe(success);
  PlayerController::Failed.Unsubscribe(failed);
  JumpPoint::JumpPointEnter.Unsubscribe(jumped);
  BoosterBehaviour::BoosterExit.Unsubscribe(boosted);
  FinishBehaviour::OnPlayerReached.Unsubscribe(reached);
  FinishMultiplierBehaviour::Finished.Unsubscribe(zoned);
  return result;
}

}  // namespace CpiTemplate::Game::Scripts
