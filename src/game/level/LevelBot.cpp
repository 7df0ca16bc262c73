/*
 * Plays a level with scripted touches and judges whether the outcomes suit the level. The pure
 * checks at the top (raycasts for track, boosters and height, and a view test) feed
 * HoldingTimings, which answers for a set of dive timings at once whether each would hold right
 * now. Play steps the world frame by frame, listens to the game's events to fill a BotResult, and
 * decides each frame whether the pointer is down; after a failure it looks back through its
 * recorded frames to tell whether the cause was visible in time. The two Judge overloads then
 * compare finished BotResults without touching the world. Play raises the global input events and
 * subscribes to global game events, so its runs have to follow one another, not overlap.
 */
#include "game/level/LevelBot.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>
#include <glm/glm.hpp>

#include "engine/camera/Camera.h"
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

// Length of one simulated step in seconds; Play also sizes its frame record by it.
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
  // The ray starts 10 units above the log, so a platform slightly above it is still found and the
  // height can come out negative, down to -10. Of the 400 units of ray, 390 are left below the
  // log.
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
  // A straight line along the current velocity, with gravity left out: at 40 units per second
  // forward and 0.5 s, the probe sits 20 units ahead. A falling log will really be lower than this
  // point.
  const glm::vec3 ahead = position + velocity * seconds;
  // The ray is lengthened by the 10 units it starts higher, so reach is measured from the
  // projected point itself.
  const auto hit = physics->Raycast(ahead + glm::vec3(0.0F, 10.0F, 0.0F), glm::vec3(0.0F, -1.0F, 0.0F), reach + 10.0F,
                                    engine::LayerMask::FromLayer(engine::layer::Platform));
  if (!hit || hit->gameObject == nullptr) return false;
  // Without ramp, a platform under a FinishMultiplierBehaviour is treated as if there were no
  // track.
  return ramp || hit->gameObject->GetComponentInParent<FinishMultiplierBehaviour>() == nullptr;
}

/// True when an unheld flight from here comes down on a booster path: the stack's path through the air, in
/// chords of a tenth of a second (they stray from the arc by under a tenth of a unit) for up to three seconds,
/// first meets the top of a booster.
bool GlideLandsOnBooster(engine::World& world, glm::vec3 position, glm::vec3 velocity) {
  auto* physics = world.GetSystem<engine::PhysicsWorld>();
  if (physics == nullptr) return false;
  // CustomGravity is subtracted on top of the physics world's own gravity, so the predicted arc
  // has to change together with the pull used in the air.
  const glm::vec3 gravity = physics->Gravity() - glm::vec3(0.0F, AirMovementBehaviour::CustomGravity, 0.0F);
  constexpr float kStep = 0.1F;
  for (int i = 0; i < 30; ++i) {
    // The half-gravity term puts each chord's ends on the arc itself for constant gravity, so the
    // error lies only between them and does not build up over the 30 steps.
    const glm::vec3 next = position + velocity * kStep + 0.5F * gravity * kStep * kStep;
    const glm::vec3 move = next - position;
    const float length = glm::length(move);
    // Guards the division that makes the ray direction: a step of almost no length has none.
    if (length > 1e-4F) {
      const auto hit = physics->Raycast(position, move / length, length, engine::LayerMask::FromLayer(engine::layer::Platform));
      if (hit) {
        // The front or the underside of a booster is a crash, not a landing.
        if (hit->gameObject == nullptr || hit->normal.y < 0.5F) return false;
        const auto* path = hit->gameObject->GetComponentInParent<PathBehaviour>();
        // The first platform met settles the answer, so a booster behind ordinary track does not
        // count.
        return path != nullptr && path->IsBooster();
      }
    }
    position = next;
    velocity += gravity * kStep;
  }
  return false;
}

// The follow camera's view is checked on a phone's portrait screen, up to where the fog hides the world.
constexpr float kPortraitAspect = 9.0F / 19.5F;
// Measured in world units from the camera; a point farther off counts as unseen even when it is
// inside the frustum.
constexpr float kFogEnd = 900.0F;
constexpr float kFairWarningSeconds = 1.0F;

/// One frame of a run, as the fairness check replays it.
struct TraceFrame {
  // Seconds since the run started, on the unscaled clock; the fairness lookup relies on frames
  // being stored in rising time.
  float time = 0.0F;
  glm::vec3 leader{0.0F};
  glm::mat4 viewProjection{1.0F};
  glm::vec3 camera{0.0F};
};

bool InView(const TraceFrame& frame, const glm::vec3& point) {
  const glm::vec4 clip = frame.viewProjection * glm::vec4(point, 1.0F);
  // A point at or behind the camera plane must go before the divide, which would otherwise mirror
  // it into the view or divide by zero.
  if (clip.w <= 0.0F) return false;
  const glm::vec3 ndc = glm::vec3(clip) / clip.w;
  // Only the horizontal and vertical limits are tested. Depth is covered by the fog distance, and
  // nothing checks whether an object stands in between.
  return std::fabs(ndc.x) <= 1.0F && std::fabs(ndc.y) <= 1.0F && glm::distance(frame.camera, point) <= kFogEnd;
}

}  // namespace

const char* BotStyleName(BotStyle style) {
  switch (style) {
    case BotStyle::Diver:
      return "diver";
    case BotStyle::Idle:
      return "idle";
    case BotStyle::Novice:
      return "novice";
    case BotStyle::Searching:
      return "searching";
  }
  // Reached only by a value outside the listed styles.
  return "?";
}

const std::vector<DiveTiming>& LevelBot::SearchTimings() {
  // Holding from a quarter second after the launch, or letting go 6 units above the track, never stood best
  // at a flight of a shipped level: they are left out.
  static const std::vector<DiveTiming> timings{DiverTiming, {0.0F, 0.35F, 0.0F}, {0.0F, 0.9F, 0.0F}, {0.5F, 0.6F, 0.0F}};
  // The position in this list is the bit number in HoldingTimings's masks, so reordering entries
  // changes what a mask means, and entries past the 32nd would be ignored there.
  return timings;
}

double LevelBot::Score(const BotResult& r) {
  // The million keeps a finish ahead of a failure as long as levels are shorter than that: a
  // finish at x2 scores 1000002, a failure at z 850 scores 850.
  if (r.Finished) return 1e6 + r.Multiplier;
  return static_cast<double>(r.Progress);
}

LevelVerdict LevelBot::Judge(const LevelRuns& runs, const LevelRules& rules) {
  LevelVerdict verdict;
  // Stores the reason and returns a copy of the verdict with Ok untouched, so the first rule
  // broken is the one reported.
  auto fail = [&](std::string reason) {
    verdict.Reason = std::move(reason);
    return verdict;
  };
  auto describe = [](const BotResult& r) {
    return r.Finished ? fmt::format("x{}", r.Multiplier) : fmt::format("failed at z {:.0f}", r.Progress);
  };
  const std::pair<const char*, const BotResult*> all[] = {
      {"idle", &runs.Idle}, {"novice", &runs.Novice}, {"diver", &runs.Diver}, {"searching", &runs.Searching}};
  for (const auto& [who, r] : all) {
    // Neither flag is set when Play ran out of time. This goes first because the comparisons below
    // would read such a run as an ordinary failure.
    if (!r->Finished && !r->Failed) return fail(fmt::format("the {} run did not end: {}", who, r->Reason));
    if (r->Failed && !r->FairFailure) {
      return fail(fmt::format("the {} run's failure was not in view a second before: {}", who, r->FailureCause));
    }
  }
  if (!runs.Diver.Finished) return fail("the diver did not finish: " + runs.Diver.Reason);
  if (rules.Number <= NoviceFinishesUpTo && !runs.Novice.Finished) {
    return fail(fmt::format("the novice should finish level {}: {}", rules.Number, runs.Novice.Reason));
  }
  // An idle finish is accepted here if it earns no more than IdleMultiplier; below level
  // IdleFailsFrom this rule does not apply at all.
  if (rules.Number >= IdleFailsFrom && runs.Idle.Finished && runs.Idle.Multiplier > IdleMultiplier) {
    return fail(fmt::format("the idle bot won x{}; from level {} on it should fail or earn x{} at most",
                            runs.Idle.Multiplier, IdleFailsFrom, IdleMultiplier));
  }
  // A tie is accepted here, unlike in the next two comparisons: the search need not improve on the
  // diver, only match it.
  if (Score(runs.Searching) < Score(runs.Diver)) {
    return fail(fmt::format("the searching bot ({}) did worse than the diver ({})", describe(runs.Searching),
                            describe(runs.Diver)));
  }
  // Strictly better is required, so a diver and a novice that both finish at x3 (1000003 each) are
  // rejected.
  if (Score(runs.Diver) <= Score(runs.Novice)) {
    return fail(fmt::format("the diver ({}) did not beat the novice ({})", describe(runs.Diver), describe(runs.Novice)));
  }
  if (Score(runs.Novice) <= Score(runs.Idle)) {
    return fail(fmt::format("the novice ({}) did not beat the idle bot ({})", describe(runs.Novice), describe(runs.Idle)));
  }
  double best = 0.0;
  for (const auto& [who, r] : all) best = std::max(best, Score(*r));
  for (const auto& [who, r] : all) {
    // The idle run already scored below the novice by this point, so this catches a diver or
    // searching run that came out on top, or tied for it, without a single hold in the air.
    if (!r->EverHeld && Score(*r) >= best) return fail(fmt::format("the {} run never held and did best", who));
  }
  verdict.Ok = true;
  return verdict;
}

LevelVerdict LevelBot::Judge(const BotResult& fast, const BotResult& slow) {
  LevelVerdict verdict;
  auto unfinished = [](const char* who, const BotResult& r) {
    return fmt::format("the {} run did not finish: {}", who, r.Reason.empty() ? "no reason given" : r.Reason);
  };
  // The order matters: multipliers are compared only once both runs are known to have finished.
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

// Bit i of among, and of the result, stands for timings[i]. The checks run from cheap to costly:
// state tests, then one booster prediction shared by the whole set, then raycasts per timing with
// their results reused. A result of 0 means that no timing would hold at this moment.
std::uint32_t LevelBot::HoldingTimings(engine::World& world, const StackController& stack,
                                       std::span<const DiveTiming> timings, std::uint32_t among, float flying) {
  LeaderLogBehaviour* leader = StackController::Leader();
  if (among == 0 || leader == nullptr || stack.Mover == nullptr || stack.Mover != stack.AirMovement()) return 0;
  // The finish flight it glides all the way: the farther the rider lands on the ramp, the higher the
  // multiplier.
  if (stack.FinishJumpEntered()) return 0;
  // The allowed timings whose HoldAfter has passed. With among 0b101 and entry 2 still too early
  // in the flight, waiting becomes 0b001.
  std::uint32_t waiting = 0;
  for (std::size_t i = 0; i < timings.size() && i < 32; ++i) {
    if ((among >> i & 1U) != 0 && flying >= timings[i].HoldAfter) waiting |= 1U << i;
  }
  if (waiting == 0) return 0;
  const engine::Rigidbody* body = leader->PhysicsBody();
  if (body == nullptr) return 0;
  const glm::vec3 position = leader->GetTransform().Position();
  const glm::vec3 v = body->Velocity();
  // The prediction assumes no hold and so does not depend on the timing; one positive answer
  // releases the whole set.
  if (GlideLandsOnBooster(world, position, v)) return 0;
  // The outer optional tells whether the ray was cast, the inner one whether it met a platform, so
  // a miss is remembered too and not measured again.
  std::optional<std::optional<float>> height;  // measured once, when a timing lets go above the track
  std::vector<std::pair<float, bool>> ahead;    // track ahead by look-ahead time, each measured once
  std::uint32_t holding = 0;
  for (std::size_t i = 0; i < timings.size() && i < 32; ++i) {
    if ((waiting >> i & 1U) == 0) continue;
    const DiveTiming& timing = timings[i];
    if (timing.ReleaseAbove > 0.0F) {
      if (!height) height = HeightAboveTrack(world, position);
      // With no platform below, the release height has no say and the look-ahead test decides.
      if (*height && **height < timing.ReleaseAbove) continue;
    }
    // Holds as long as the point a moment ahead has track close below it (over a gap it glides).
    auto known = std::find_if(ahead.begin(), ahead.end(), [&](const auto& a) { return a.first == timing.LookAhead; });
    if (known == ahead.end()) {
      ahead.emplace_back(timing.LookAhead, TrackAhead(world, position, v, timing.LookAhead, 120.0F, false));
      // emplace_back may move the vector's storage, so the iterator has to be taken again before
      // it is read.
      known = ahead.end() - 1;
    }
    if (known->second) holding |= 1U << i;
  }
  return holding;
}

bool LevelBot::DiverHolds(engine::World& world, const StackController& stack) {
  // The huge flight time gets past any ordinary HoldAfter, so a caller need not track when the
  // flight began. The mask 1 selects the single entry.
  return HoldingTimings(world, stack, std::span(&DiverTiming, 1), 1U, 1e9F) != 0;
}

// Runs one attempt and returns once the game reports success or failure or maxSeconds have passed.
// The timing is used by the Searching style only, and only when search gives no Holds callback;
// the other styles ignore both arguments.
BotResult LevelBot::Play(engine::World& world, QuendraLevelBehaviour& level, BotStyle style, float maxSeconds,
                         DiveTiming timing, const FlightSearch* search) {
  BotResult result;
  std::vector<TraceFrame> trace;  // every frame, for the fairness check
  // Reserved for the longest possible run, about 3600 frames for 60 s, so the record does not
  // regrow on the way.
  trace.reserve(static_cast<std::size_t>(maxSeconds / kFrame) + 4);
  // Set by the emptied event or by the per-frame log count, whichever notices first; later reports
  // leave it alone.
  std::optional<glm::vec3> emptiedAt;  // where the last log was lost
  auto& time = world.GetTime();
  float startTime = 0.0F;
  // Reads startTime by reference, so an event raised before it is set is stamped with the raw
  // clock.
  auto stamp = [&] {
    const glm::vec3 p = LeaderPosition();
    return fmt::format("{:5.2f}s x {:4.0f} z {:6.0f} y {:5.0f}", time.UnscaledTime() - startTime, p.x, p.z, p.y);
  };
  auto note = [&](const std::string& what) { result.Events.push_back(stamp() + " " + what); };

  // Set by the two handlers below; the loop sees it only after the current step has run to its
  // end.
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
  // Speed at the latest jump point, kept because the launch is noticed later, in the frame loop,
  // and is handed to OnLaunch there.
  float jumpSpeed = 0.0F;
  auto jumped = JumpPoint::JumpPointEnter.Subscribe([&](LogBehaviour*, JumpPoint* point) {
    StackController* stack = level.Player != nullptr ? level.Player->Stack() : nullptr;
    const float speed = stack != nullptr && stack->Mover != nullptr ? glm::length(stack->Mover->Velocity) : 0.0F;
    // Zero serves as "not recorded yet", so the first finish jump with a speed above zero is the
    // one kept.
    if (point->FinishJump() && result.FinishJumpSpeed == 0.0F) result.FinishJumpSpeed = speed;
    jumpSpeed = speed;
    note(fmt::format("jump point{}{} at {:.0f} u/s", point->FinishJump() ? " finish" : "",
                     point->ForceJump() ? " forced" : "", speed));
  });
  auto emptied = StackController::OnLogsEmptied.Subscribe([&] {
    if (!emptiedAt) emptiedAt = LeaderPosition();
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
    // The number follows the four letters, so "Zone7" gives 7. The first zone with a nonzero
    // number stays.
    if (name.rfind("Zone", 0) == 0 && result.Zone == 0) result.Zone = std::atoi(name.c_str() + 4);
    note(fmt::format("rider in {} (x{})", name, zone->Multiplier()));
  });

  bool holding = false;
  // Raises an event only when the state changes, so it can be called every frame without repeating
  // a press or release.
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
  // Taken after the two preparing steps, so they do not count against maxSeconds.
  startTime = time.UnscaledTime();

  const MovementBehaviour* lastMover = nullptr;
  // Marks that no count has been seen yet, so the starting number of logs is not noted as a
  // change.
  int lastLogs = -1;
  float flightStart = 0.0F;
  bool diving = false;
  // Used by the novice: once its dive has ended, this blocks another one until the next launch
  // clears it.
  bool diveDone = false;
  int flights = 0;
  // Unscaled time keeps the limit working even while the game is frozen.
  while (!ended && time.UnscaledTime() - startTime < maxSeconds) {
    // The first jump of a player's life freezes the game until a touch.
    if (time.TimeScale() == 0.0F) {
      // The touch spans one whole step and ends released, so the decision below starts with the
      // pointer up.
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
      // Launches and landings are found by comparing the mover with the last frame's, so a change
      // undone within one step goes unseen.
      if (stack->Mover != lastMover) {
        if (inAir) {
          const glm::vec3 v = body != nullptr ? body->Velocity() : glm::vec3(0.0F);
          note(fmt::format("launch ({:.0f}, {:.0f}) {:.0f} u/s", v.y, v.z, glm::length(v)));
          flightStart = now;
          diving = false;
          diveDone = false;
          // Called before Holds is asked in the same frame, so a search can set itself up for the
          // flight. The first flight has number 0, as the counter rises afterwards.
          if (style == BotStyle::Searching && search != nullptr && search->OnLaunch) {
            search->OnLaunch(FlightStart{flights, now, static_cast<int>(stack->ActiveLogs().size()), jumpSpeed,
                                         glm::length(v),
                                         std::max(result.Progress, position.z), stack->FinishJumpEntered()});
          }
          ++flights;
        } else if (const auto* follow = dynamic_cast<const PathFollowMovementBehaviour*>(stack->Mover)) {
          // Only a flight that comes down on a path is measured; one that ends the run is left
          // out.
          if (lastMover == stack->AirMovement()) result.LongestFlight = std::max(result.LongestFlight, now - flightStart);
          note(fmt::format("{} at {:.0f} u/s", dynamic_cast<const BoosterFollowMovementBehaviour*>(follow) != nullptr
                                                   ? "booster"
                                                   : "path",
                           follow->MovementSpeed()));
        }
        lastMover = stack->Mover;
      }
      const int logs = static_cast<int>(stack->ActiveLogs().size());
      if (logs != lastLogs) {
        if (logs == 0 && !emptiedAt) emptiedAt = position;
        if (lastLogs >= 0) {
          const auto height = HeightAboveTrack(world, position);
          // A height of -1.0 here can stand for "no platform found".
          note(fmt::format("logs {} -> {} at height {:.1f}", lastLogs, logs, height ? *height : -1.0F));
        }
        lastLogs = logs;
      }

      // The farthest z so far, so bouncing back does not lower the score of a failed run.
      result.Progress = std::max(result.Progress, position.z);
      TraceFrame frame{now, position};
      if (const engine::Camera* camera = engine::Camera::Main()) {
        // Uses the phone's aspect instead of the window's, so the verdict does not depend on the
        // screen the check runs on.
        frame.viewProjection = camera->ProjectionMatrix(kPortraitAspect) * camera->ViewMatrix();
        frame.camera = camera->GetTransform().Position();
      }
      trace.push_back(frame);

      bool dive = false;
      if (inAir && body != nullptr) {
        const glm::vec3 v = body->Velocity();
        const float flying = now - flightStart;
        switch (style) {
          case BotStyle::Diver:
            // Passes the real flight time, so HoldAfter counts here, which DiverHolds bypasses.
            dive = HoldingTimings(world, *stack, std::span(&DiverTiming, 1), 1U, flying) != 0;
            break;
          case BotStyle::Searching:
            dive = search != nullptr && search->Holds ? search->Holds(*stack, flying)
                                                      : HoldingTimings(world, *stack, std::span(&timing, 1), 1U, flying) != 0;
            break;
          case BotStyle::Idle:
            break;
          case BotStyle::Novice: {
            // One late, short dive a flight, the finish flight too: starts well after the top of the arc
            // and lets go high above the track.
            const auto height = HeightAboveTrack(world, position);
            // At 0.7 s, falling at 20 with the track 16 below, it dives if track lies ahead. Once
            // the height drops to 14 this turns false and the dive is over for this flight.
            const bool wanted = flying > 0.6F && v.y < -15.0F && height && *height > 14.0F &&
                                TrackAhead(world, position, v, 0.5F, 60.0F, true);
            // Here diving still holds the previous frame's decision; it is updated after the
            // switch, and moving that up would break this test.
            if (diving && !wanted) diveDone = true;
            dive = wanted && !diveDone;
            break;
          }
        }
      }
      diving = dive;
      // The touches that start the level or end a freeze are not counted, so this tells of holds
      // in the air only.
      if (dive) result.EverHeld = true;
      press(dive);
    } else {
      press(false);
    }
    world.Step(kFrame);
  }
  // Ends the run with a release, so no press is left standing in the global input state.
  press(false);
  result.Seconds = time.UnscaledTime() - startTime;
  if (level.Player != nullptr && level.Player->Stack() != nullptr) {
    result.LogsAtEnd = static_cast<int>(level.Player->Stack()->ActiveLogs().size());
  }
  if (result.Failed) {
    // What ended the run: the gate column that took the last log, or the end of track the stack flew off.
    glm::vec3 cause = emptiedAt.value_or(LeaderPosition());
    result.FailureCause = fmt::format("the gate column at z {:.0f}", cause.z);
    if (!emptiedAt) {
      std::optional<glm::vec3> edge;
      for (PathBehaviour* path : level.GetGameObject().GetComponentsInChildren<PathBehaviour>(true)) {
        const glm::vec3 end = path->GetPositionByDistance(path->Length());
        // Picks the farthest path end the run got to, with one unit to spare: with Progress 512
        // and ends at z 300, 498 and 640, it is the one at 498.
        if (end.z <= result.Progress + 1.0F && (!edge || end.z > edge->z)) edge = end;
      }
      if (edge) cause = *edge;
      result.FailureCause = fmt::format("the end of track at ({:.0f}, {:.0f}, {:.0f})", cause.x, cause.y, cause.z);
    }
    // The frame a second before the leading log first got there.
    const auto reach = std::find_if(trace.begin(), trace.end(), [&](const TraceFrame& f) { return f.leader.z >= cause.z - 1.0F; });
    // If no recorded frame came within a unit of the cause, FairFailure keeps its initial value.
    if (reach != trace.end()) {
      const float seen = reach->time - kFairWarningSeconds;
      // The search cannot come up empty, since the reaching frame itself is late enough. A cause
      // reached after 0.4 s asks for -0.6 s and gets the first frame.
      const auto before = std::find_if(trace.begin(), trace.end(), [&](const TraceFrame& f) { return f.time >= seen; });
      result.FairFailure = InView(*before, cause);
      result.FailureCause += fmt::format(", reached at {:.1f} s", reach->time);
    }
  }
  // Both Finished and Failed stay unset, which Judge reports as a run that did not end.
  if (!ended) {
    const glm::vec3 p = LeaderPosition();
    result.Reason = fmt::format("the level did not end in {:.0f} s; the leading log rests at ({:.0f}, {:.1f}, {:.1f})",
                                maxSeconds, p.x, p.y, p.z);
  }
  // The handlers refer to this call's local variables, so each one has to be removed before
  // returning; an event raised later would otherwise write to dead memory.
  PlayerController::Success.Unsubscribe(success);
  PlayerController::Failed.Unsubscribe(failed);
  JumpPoint::JumpPointEnter.Unsubscribe(jumped);
  BoosterBehaviour::BoosterExit.Unsubscribe(boosted);
  StackController::OnLogsEmptied.Unsubscribe(emptied);
  FinishBehaviour::OnPlayerReached.Unsubscribe(reached);
  FinishMultiplierBehaviour::Finished.Unsubscribe(zoned);
  return result;
}

}  // namespace CpiTemplate::Game::Scripts
