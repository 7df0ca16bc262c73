#include "FlightSearch.h"

#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <tuple>

#include "engine/core/World.h"
#include "engine/io/DescriptorIo.h"

namespace levelgen {
namespace {

using namespace CpiTemplate::Game::Scripts;
using engine::ReadAll;
using engine::WriteAll;

void Close(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::uint32_t AllTimings() {
  const std::size_t count = std::min<std::size_t>(LevelBot::SearchTimings().size(), 32);
  return count == 32 ? ~0U : (1U << count) - 1U;
}

int Lowest(std::uint32_t group) { return std::countr_zero(group); }

}  // namespace

FlightSearch::FlightSearch(engine::World& world) : _world(world) {}

bool FlightSearch::Better(const Standing& a, const Standing& b) {
  // Still running ranks between a finish and a failure; running out of time is the worst.
  auto tier = [](const Standing& s) {
    switch (s.Ended) {
      case 1:
        return 3;
      case 0:
        return 2;
      case 2:
        return 1;
      default:
        return 0;
    }
  };
  if (tier(a) != tier(b)) return tier(a) > tier(b);
  switch (a.Ended) {
    case 1:
      return a.Multiplier > b.Multiplier;
    case 0:
    {
      // The launch clamps the speed on the track, so most launches are equally fast: to a tenth they tie.
      auto tenths = [](float speed) { return std::lround(speed * 10.0F); };
      return std::make_tuple(a.Logs, tenths(a.LaunchSpeed), tenths(a.JumpSpeed), -a.Seconds) >
             std::make_tuple(b.Logs, tenths(b.LaunchSpeed), tenths(b.JumpSpeed), -b.Seconds);
    }
    case 2:
      return a.Progress > b.Progress;
    default:
      return false;
  }
}

BotResult FlightSearch::Run(QuendraLevelBehaviour& level, float maxSeconds) {
  FlightSearch* self = this;
  const CpiTemplate::Game::Scripts::FlightSearch steer{
      [self](const FlightStart& at) { self->OnLaunch(at); },
      [self](const StackController& stack, float flying) { return self->Holds(stack, flying); }};
  BotResult result = LevelBot::Play(_world, level, BotStyle::Searching, maxSeconds, LevelBot::DiverTiming, &steer);
  if (_group != 0) {
    Standing own;
    own.Ended = result.Finished ? 1 : result.Failed ? 2 : 3;
    own.Multiplier = result.Multiplier;
    own.Progress = result.Progress;
    own.Seconds = result.Seconds;
    Conclude(own);
  }
  result.FlightTimings = _chosen;
  return result;
}

void FlightSearch::OnLaunch(const FlightStart& at) {
  if (_group != 0) {
    Standing own;
    own.Logs = at.Logs;
    own.JumpSpeed = at.JumpSpeed;
    own.LaunchSpeed = at.LaunchSpeed;
    own.Seconds = at.Seconds;
    own.Progress = at.Progress;
    Conclude(own);
  }
  // The finish flight is glided whatever the timing: nothing to choose.
  if (at.FinishJump) {
    _chosen.push_back(0);
    return;
  }
  int report[2];
  int choice[2];
  if (::pipe(report) != 0) {
    _chosen.push_back(0);
    return;
  }
  if (::pipe(choice) != 0) {
    ::close(report[0]);
    ::close(report[1]);
    _chosen.push_back(0);
    return;
  }
  _reportRead = report[0];
  _reportWrite = report[1];
  _choiceRead = choice[0];
  _choiceWrite = choice[1];
  _group = AllTimings();
  _root = true;
}

bool FlightSearch::Holds(const StackController& stack, float flying) {
  const auto& timings = LevelBot::SearchTimings();
  if (_group == 0) return LevelBot::HoldingTimings(_world, stack, timings, 1U, flying) != 0;
  const std::uint32_t holding = LevelBot::HoldingTimings(_world, stack, timings, _group, flying);
  const bool leadHolds = (holding >> Lowest(_group) & 1U) != 0;
  const std::uint32_t parting = leadHolds ? _group & ~holding : _group & holding;
  if (parting == 0) return leadHolds;
  int done[2];
  if (::pipe(done) != 0) {
    _group &= ~parting;  // without a pipe those timings are not tried this flight
    return leadHolds;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The copy goes on with the timings that part here.
    ::close(done[0]);
    Close(_doneWrite);
    Close(_reportRead);
    Close(_choiceWrite);
    _doneWrite = done[1];
    _group = parting;
    _root = false;
    return !leadHolds;
  }
  ::close(done[1]);
  char byte = 0;
  if (pid < 0 || !ReadAll(done[0], &byte, 1)) {
    // The copy could not start or ended without reporting: its timings stand as a failure at the start.
    Standing lost;
    lost.Group = parting;
    lost.Ended = 3;
    lost.Waits = 0;
    WriteAll(_reportWrite, &lost, sizeof lost);
  }
  ::close(done[0]);
  _group &= ~parting;
  return leadHolds;
}

void FlightSearch::Conclude(Standing own) {
  own.Group = _group;
  int winner = Lowest(_group);
  if (!_root) {
    // Report, tell the copy this one came from that it may go on, and wait for the choice.
    const bool reported = WriteAll(_reportWrite, &own, sizeof own);
    char byte = 1;
    WriteAll(_doneWrite, &byte, 1);
    Close(_doneWrite);
    unsigned char chosen = 0xFF;
    if (!reported || !ReadAll(_choiceRead, &chosen, 1) || (_group >> chosen & 1U) == 0) ::_exit(0);
    winner = chosen;
  } else {
    // Every other copy of this flight has reported (each one's parent waited for it): choose, and tell them.
    Standing best = own;
    std::uint32_t heard = _group;
    int parked = 0;
    const std::uint32_t all = AllTimings();
    while ((heard & all) != all) {
      Standing other;
      if (!ReadAll(_reportRead, &other, sizeof other)) break;
      heard |= other.Group;
      parked += other.Waits;
      if (Better(other, best) || (!Better(best, other) && Lowest(other.Group) < Lowest(best.Group))) best = other;
    }
    winner = Lowest(best.Group);
    const auto byte = static_cast<unsigned char>(winner);
    for (int i = 0; i < parked; ++i) WriteAll(_choiceWrite, &byte, 1);
    if ((_group >> winner & 1U) == 0) ::_exit(0);
  }
  _chosen.push_back(winner);
  CloseFlight();
}

void FlightSearch::CloseFlight() {
  Close(_reportRead);
  Close(_reportWrite);
  Close(_choiceRead);
  Close(_choiceWrite);
  Close(_doneWrite);
  _group = 0;
  _root = false;
}

}  // namespace levelgen
