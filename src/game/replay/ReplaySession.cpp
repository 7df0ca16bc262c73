/*
 * Ties one run to a ReplayFile, either filling the file or checking the run against it. The
 * constructor hooks the input and subscribes to the game's events, whose handlers pass a line of
 * text to Note, which journals it with the current frame. OnEndFrame then takes the state checksum
 * and, once the level has completed, polls the probe until the coins are banked and Finish can
 * close the run. Part and Finish both set _finished, after which Note and OnEndFrame do nothing.
 */
#include "game/replay/ReplaySession.h"

#include <bit>
#include <cstring>

#include <fmt/format.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "game/finish/FinishController.h"
#include "game/finish/FinishMultiplierBehaviour.h"
#include "game/flow/LevelBehaviour.h"
#include "game/flow/PlayerController.h"
#include "game/flow/models/PlayerData.h"
#include "game/flow/stats/PlayerStats.h"
#include "game/runner/BoosterBehaviour.h"
#include "game/runner/JumpPoint.h"
#include "game/runner/LeaderLogBehaviour.h"
#include "game/runner/PathBehaviour.h"
#include "game/runner/StackController.h"

namespace CpiTemplate::Game::Scripts {
namespace {

// FNV-1a over the raw bytes: equal only when every bit of the state is equal.
struct Fnv {
  std::uint32_t hash = 2166136261U;
  // Hashes the value's memory as it lies, so T must be trivially copyable and free of padding.
  // Even 0.0 and -0.0 give different sums.
  template <class T>
  void Add(const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (unsigned char b : bytes) hash = (hash ^ b) * 16777619U;
  }
};

// Counts 0 when there is no leader or it has no stack, so it can be called at any point of a run.
int StackLogs() {
  LeaderLogBehaviour* leader = StackController::Leader();
  StackController* stack = leader != nullptr ? leader->GetStackController() : nullptr;
  return stack != nullptr ? static_cast<int>(stack->ActiveLogs().size()) : 0;
}

}  // namespace

// Both input hooks capture this, so Detach must run before the session is destroyed if the input
// lives on.
ReplaySession::ReplaySession(engine::World& world, engine::Input& input, ReplayFile file, bool replaying,
                             CoinsProbe probe)
    : _world(&world), _input(&input), _file(std::move(file)), _replaying(replaying), _probe(std::move(probe)) {
  if (_replaying) {
    _input->SetPlayback([this](std::vector<engine::InputEvent>& out) {
      // The frame counter has not moved on yet at begin-frame, so this is the number the recorder saw.
      const std::int64_t frame = _world->GetTime().FrameCount();
      // Stops at the first event of a later frame, so Inputs must be in frame order. With events
      // at 46, 46 and 50, frame 46 hands out two and the third waits. The <= also delivers an
      // event whose frame has already passed instead of blocking those behind it.
      while (_nextInput < _file.Inputs.size() && _file.Inputs[_nextInput].Frame <= frame) {
        out.push_back(_file.Inputs[_nextInput++].Event);
      }
    });
  } else {
    // Only the header of the given file is kept. Emptying Checksums also makes CheckFrame set
    // ChecksumStart anew.
    _file.Inputs.clear();
    _file.Journal.clear();
    _file.Checksums.clear();
    _input->SetRecorder([this](const engine::InputEvent& e) {
      _file.Inputs.push_back(ReplayInput{_world->GetTime().FrameCount(), e});
    });
  }
  Subscribe();
}

// Clears both hooks, whichever was set. Nulling _input makes a second call do nothing.
void ReplaySession::Detach() {
  if (_input == nullptr) return;
  _input->SetPlayback(nullptr);
  _input->SetRecorder(nullptr);
  _input = nullptr;
}

// The handlers capture this, so they must come off before the session goes, or the next event
// raised would call into a dead object.
ReplaySession::~ReplaySession() {
  for (auto& unsubscribe : _unsubscribers) unsubscribe();
}

void ReplaySession::Subscribe() {
  // Subscribes and stores the matching unsubscribe. The event is held by reference and must
  // outlive the session. A is deduced from both arguments, which is why callers wrap each lambda
  // in a std::function of the event's exact signature.
  auto hook = [this]<class... A>(engine::Event<A...>& event, std::function<void(A...)> handler) {
    const engine::EventToken token = event.Subscribe(std::move(handler));
    _unsubscribers.push_back([&event, token] { event.Unsubscribe(token); });
  };
  hook(PlayerController::GameStarted, std::function<void()>([this] { Note("start"); }));
  hook(StackController::LogAdded, std::function<void(int)>([this](int n) { Note(fmt::format("log+ {}", n)); }));
  hook(StackController::LogRemoved, std::function<void(int)>([this](int n) { Note(fmt::format("log- {}", n)); }));
  hook(StackController::OnLogsEmptied, std::function<void()>([this] { Note("emptied"); }));
  hook(PathBehaviour::StackEnter, std::function<void(PathBehaviour*)>([this](PathBehaviour* p) {
         Note("path+ " + p->GetGameObject().Name());
       }));
  hook(PathBehaviour::StackExit, std::function<void(PathBehaviour*)>([this](PathBehaviour* p) {
         Note("path- " + p->GetGameObject().Name());
       }));
  hook(JumpPoint::JumpPointEnter, std::function<void(LogBehaviour*, JumpPoint*)>([this](LogBehaviour*, JumpPoint* j) {
         Note("jump " + j->GetGameObject().Name());
       }));
  hook(BoosterBehaviour::BoosterEnter, std::function<void()>([this] { Note("booster+"); }));
  hook(BoosterBehaviour::BoosterExit, std::function<void()>([this] { Note("booster-"); }));
  hook(FinishController::FinishSequenceStarted, std::function<void()>([this] { Note("finish"); }));
  hook(FinishMultiplierBehaviour::Finished, std::function<void(FinishMultiplierBehaviour*)>(
                                                [this](FinishMultiplierBehaviour* zone) {
                                                  Note(fmt::format("zone x{}", zone->Multiplier()));
                                                }));
  hook(PlayerController::Success, std::function<void(int)>([this](int m) { Note(fmt::format("success x{}", m)); }));
  hook(PlayerController::Failed, std::function<void()>([this] { Note("failed"); }));
  hook(LevelBehaviour::Completed, std::function<void(bool, int)>([this](bool success, int multiplier) {
         Note(fmt::format("completed {} x{}", success ? "won" : "lost", multiplier));
         // Only the first completion counts. The logs are counted here because the coins may be
         // banked in a later frame, when the stack could have changed.
         if (!_completedMultiplier) {
           _completedMultiplier = multiplier;
           _completedLogs = StackLogs();
         }
       }));
}

// The order and set of values added are part of the recording: changing either changes the sums,
// and existing replays would no longer match. Without a leader its position and rotation are left
// out, not hashed as zeros.
std::uint32_t ReplaySession::StateChecksum() const {
  Fnv fnv;
  if (LeaderLogBehaviour* leader = StackController::Leader()) {
    const glm::vec3 p = leader->GetTransform().Position();
    const glm::quat q = leader->GetTransform().Rotation();
    fnv.Add(p);
    fnv.Add(q);
  }
  fnv.Add(StackLogs());
  if (Velmora::Plugins::VelStats::PlayerStats::HasStat("CurrencyAmount")) {
    fnv.Add(::Game::Scripts::Models::PlayerData::Instance().CurrencyAmount());
  }
  return fnv.hash;
}

void ReplaySession::CheckFrame(std::int64_t frame) {
  const std::uint32_t sum = StateChecksum();
  if (!_replaying) {
    // The first frame recorded fixes the start; later sums are stored by position alone, so this
    // must run once for each frame without gaps.
    if (_file.Checksums.empty()) _file.ChecksumStart = frame;
    _file.Checksums.push_back(sum);
    return;
  }
  // With ChecksumStart 57, frame 60 gives index 3, the fourth sum. Frames before the start are not
  // compared.
  const std::int64_t index = frame - _file.ChecksumStart;
  if (index < 0) return;
  if (index >= static_cast<std::int64_t>(_file.Checksums.size())) return;  // past the recording: the overrun decides
  const std::uint32_t want = _file.Checksums[static_cast<std::size_t>(index)];
  if (want != sum) {
    Part(frame, fmt::format("the game's state after frame {} differs (checksum {:08x} recorded, {:08x} now)", frame,
                            want, sum));
  }
}

// Journals an event and, in playback, compares it at once with the recorded entry at the same
// position, so an extra, missing or reordered event shows at the first position that differs.
void ReplaySession::Note(std::string text) {
  if (_finished) return;
  const std::int64_t frame = _world->GetTime().FrameCount();
  _journal.push_back(ReplayEntry{frame, std::move(text)});
  if (!_replaying) {
    _file.Journal.push_back(_journal.back());
    return;
  }
  const std::size_t i = _journal.size() - 1;
  const ReplayEntry& got = _journal.back();
  if (i >= _file.Journal.size()) {
    Part(got.Frame, fmt::format("this run logs '{}' after the recording's last event", got.Text));
  } else if (!(got == _file.Journal[i])) {
    const ReplayEntry& want = _file.Journal[i];
    // Frame and text must both match. If 'start' was recorded at frame 58 and now comes at 60, the
    // runs part at 58, the earlier of the two.
    Part(std::min(got.Frame, want.Frame), fmt::format("the recording logs '{}' at frame {}, this run '{}' at frame {}",
                                                      want.Text, want.Frame, got.Text, got.Frame));
  }
}

// Keeps the first difference only; later calls return at once, so a follow-on error cannot replace
// the cause.
void ReplaySession::Part(std::int64_t frame, const std::string& what) {
  if (_divergence) return;
  _divergence = fmt::format("the replay parts from the recording at frame {}: {}", frame, what);
  engine::Log::Error(*_divergence);
  _finished = true;
  _world->GetApplication().Quit();
}

// Surplus events were already caught by Note, so only a journal that is too short is left to
// check. With 5 of 7 recorded entries seen, the sixth is the one reported. The end state is
// compared after that, its frame included.
void ReplaySession::Finish(const ReplayEndState& end) {
  _end = end;
  if (!_replaying) {
    _file.End = end;
  } else if (_journal.size() < _file.Journal.size()) {
    const ReplayEntry& want = _file.Journal[_journal.size()];
    Part(want.Frame, fmt::format("this run ended at frame {} without the recording's '{}' at frame {}", end.Frame,
                                 want.Text, want.Frame));
  } else if (!(end == _file.End)) {
    const ReplayEndState& want = _file.End;
    Part(std::min(end.Frame, want.Frame),
         fmt::format("the recording ends at frame {} with x{}, {} coins ({} earned) and {} logs; this run at frame {} "
                     "with x{}, {} coins ({} earned) and {} logs",
                     want.Frame, want.Multiplier, want.Coins, want.Earned, want.Logs, end.Frame, end.Multiplier,
                     end.Coins, end.Earned, end.Logs));
  }
  _finished = true;
  _world->GetApplication().Quit();
}

void ReplaySession::OnEndFrame() {
  if (_finished) return;
  const std::int64_t frame = _world->GetTime().FrameCount();
  // Comes before the end check so that the run's last frame has its checksum too. It may itself
  // part the runs, hence the second look at _finished.
  CheckFrame(frame);
  if (_finished) return;
  if (_completedMultiplier && _probe) {
    // An empty answer means the coins are not banked yet, and the probe is asked again next frame.
    if (const std::optional<BankedCoins> coins = _probe()) {
      Finish(ReplayEndState{frame, *_completedMultiplier, coins->Coins, coins->Earned, _completedLogs});
      return;
    }
  }
  // For a recording that ended at 1834, frame 2434 is still allowed and 2435 parts the runs,
  // reported as frame 1835.
  if (_replaying && frame > _file.End.Frame + kOverrunFrames) {
    Part(_file.End.Frame + 1, fmt::format("the recording ended at frame {}; this run had not ended {} frames later",
                                          _file.End.Frame, kOverrunFrames));
  }
}

}  // namespace CpiTemplate::Game::Scripts
