// levelgen: the level authoring tool.
//
//   levelgen generate [DIR]        write every shipped level template into DIR (default assets/Levels)
//   levelgen check [-v] [-j N] [NAME...]  play levels headless with the four bots and judge them
//   levelgen trace NAME [STYLE]    one headless run with its events
//   levelgen info NAME             where a level's jump points and gates are

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Authoring.h"
#include "FlightSearch.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/io/DescriptorIo.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/ObscuredStore.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderScene.h"
#include "engine/ui/UiSystem.h"
#include "game/camera/GateFade.h"
#include "game/flow/GameScene.h"
#include "game/flow/LevelBehaviour.h"
#include "game/flow/models/PlayerData.h"
#include "game/level/LevelBot.h"
#include "game/level/LevelGenerator.h"
#include "game/level/LevelTemplate.h"
#include "game/runner/InteractableBehaviour.h"
#include "game/runner/JumpPoint.h"
#include "game/runner/LeaderLogBehaviour.h"
#include "game/runner/PathBehaviour.h"

namespace {

using namespace CpiTemplate::Game::Scripts;
namespace fs = std::filesystem;

// Goes to stderr and returns 2, so a caller can tell a wrong command line from the 1 that a failed
// command returns.
int Usage() {
  std::fputs(
      "usage: levelgen generate [DIR] | check [-v] [-j N] [NAME...] | trace NAME [STYLE] | info NAME | AUTHORING COMMAND\n"
      "  generate     write the shipped level templates (default DIR: assets/Levels)\n"
      "  check        play each level with the idle, novice, diver and searching bots, print their table and\n"
      "               judge the level by its rules; non-zero exit when one fails (-v: every run's events;\n"
      "               -j N: N levels at once, default one a core; the output is the same for any N); the\n"
      "               searching bot's column shows the timing it chose per flight\n"
      "  trace        one run's events; STYLE is diver (default), idle, novice or searching\n"
      "  info         where a level's jump points and gates are, and the slope there\n"
      "authoring commands, each editing a template file in place:\n",
      stderr);
  std::fputs(levelgen::AuthoringUsage(), stderr);
  return 2;
}

// Writes one file per shipped plan and stops at the first that fails; those written before it
// stay. The error code from create_directories is not looked at: a directory that could not be
// made shows up below as a file that does not open.
int Generate(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  for (const LevelPlan& plan : LevelGenerator::ShippedLevels()) {
    const fs::path file = dir / ("Level_" + plan.Name + ".json");
    std::ofstream out(file);
    out << LevelGenerator::Generate(plan).dump(2) << "\n";
    if (!out) {
      std::fprintf(stderr, "levelgen: could not write %s\n", file.string().c_str());
      return 1;
    }
    std::printf("wrote %s\n", file.string().c_str());
  }
  return 0;
}

// One headless game with a throw-away save in memory, as the tests build it.
struct HeadlessGame {
  // Optionals let the constructor fill these in step and the destructor end the world first.
  // `obscured` is built on `store` and declared after it, so it is destroyed before it.
  std::optional<engine::World> world;
  std::optional<engine::KeyValueStore> store;
  std::optional<engine::ObscuredStore> obscured;

  // The stores come first and are bound before the player data is touched, so the two flags set
  // below land in the memory save. The scene is built only after that.
  HeadlessGame() {
    world.emplace(engine::WorldOptions{0x1e7e1, 0.02F});
    store.emplace(std::move(engine::KeyValueStore::OpenInMemory()).Value());
    engine::PlayerPrefs::Bind(&*store);
    obscured.emplace(std::move(engine::ObscuredStore::Create(*store, "levelgen", "levelgen")).Value());
    Velmora::Plugins::VelStats::PlayerStats::UseStore(&*obscured);
    ::Game::Scripts::Models::PlayerData::ResetRegistration();
    Velmora::Plugins::VelStats::PlayerStats::Initialize(&::Game::Scripts::Models::PlayerData::Stats());
    ::Game::Scripts::Models::PlayerData::Instance().SetFirstLevelCompleted(true);
    ::Game::Scripts::Models::PlayerData::Instance().SetDiveTutorialShown(true);
    GameScene::Build(*world);
    // Nothing is drawn: gate blocks need not fade, the UI needs no draw data and particles need not fly.
    if (auto* fade = world->GetSystem<GateFade>()) fade->Active = false;
    if (auto* ui = world->GetSystem<engine::UiSystem>()) ui->SetDrawn(false);
    engine::RenderScene::Of(*world).SetParticlesSimulated(false);
  }
  // The world goes while both stores are still bound, so whatever saves during the teardown still
  // has one. Then the bindings are cleared, because they point at members that die right after
  // this body.
  ~HeadlessGame() {
    world->GetScene().Clear();
    world.reset();
    Velmora::Plugins::VelStats::PlayerStats::UseStore(nullptr);
    engine::PlayerPrefs::Bind(nullptr);
  }
  // The static bindings hold addresses of this object's members, so it must stay where it is. Keep
  // one alive at a time too: destroying either of two would unbind both.
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;
};

void PrintEvents(const BotResult& r) {
  for (const std::string& e : r.Events) std::printf("         %s\n", e.c_str());
}

// Fixed column widths keep the lines of several runs aligned. A run that neither finished nor
// failed, such as one out of time, reads "stuck".
std::string Summary(const BotResult& r) {
  char line[160];
  std::snprintf(line, sizeof line, "%-8s x%-3d zone %2d %5.1fs jump %5.1f logs %2d flight %.1fs",
                r.Finished ? "finished" : r.Failed ? "failed" : "stuck", r.Multiplier, r.Zone,
                static_cast<double>(r.Seconds), static_cast<double>(r.FinishJumpSpeed), r.LogsAtEnd,
                static_cast<double>(r.LongestFlight));
  return line;
}

// One end of the pipe format; FromJson is the other, so a key added or renamed here must change
// there too. The "error" key alone marks a missing result, so no result field may use that name.
nlohmann::json ToJson(const std::optional<BotResult>& r, const std::string& error) {
  if (!r) return {{"error", error}};
  return {{"finished", r->Finished}, {"failed", r->Failed},       {"multiplier", r->Multiplier},
          {"seconds", r->Seconds},   {"jump", r->FinishJumpSpeed}, {"zone", r->Zone},
          {"logs", r->LogsAtEnd},    {"boosters", r->BoostersRidden}, {"flight", r->LongestFlight},
          {"held", r->EverHeld},     {"progress", r->Progress},   {"fair", r->FairFailure},
          {"cause", r->FailureCause}, {"reason", r->Reason},      {"events", r->Events},
          {"timings", r->FlightTimings}};
}

// Returns nothing and fills `error` for an error object; otherwise `error` is left as it was. Any
// other object must hold every key that ToJson writes, as the lookups on a const object do not
// check for a missing one.
std::optional<BotResult> FromJson(const nlohmann::json& j, std::string& error) {
  if (j.contains("error")) {
    error = j["error"].get<std::string>();
    return std::nullopt;
  }
  BotResult r;
  r.Finished = j["finished"];
  r.Failed = j["failed"];
  r.Multiplier = j["multiplier"];
  r.Seconds = j["seconds"];
  r.FinishJumpSpeed = j["jump"];
  r.Zone = j["zone"];
  r.LogsAtEnd = j["logs"];
  r.BoostersRidden = j["boosters"];
  r.LongestFlight = j["flight"];
  r.EverHeld = j["held"];
  r.Progress = j["progress"];
  r.FairFailure = j["fair"];
  r.FailureCause = j["cause"];
  r.Reason = j["reason"];
  r.Events = j["events"].get<std::vector<std::string>>();
  r.FlightTimings = j["timings"].get<std::vector<int>>();
  return r;
}

// Workers turn a false into exit status 1, which their parent reads as an abnormal end.
bool WriteText(int fd, const std::string& text) { return engine::WriteAll(fd, text.data(), text.size()); }

// Gives the parent's own failures the same shape as a worker's error answer, so the readers need
// only one case for both. Dumping through the library escapes quotes in the message.
std::string ErrorText(const std::string& error) { return nlohmann::json{{"error", error}}.dump(); }

// Runs `work` in a forked process and returns the text it made. The caller has no other children and is a child
// subreaper: the worker may fork copies of itself (the searching bot does), and they are all reaped here.
std::string InWorker(const std::function<std::string()>& work) {
  int fds[2];
  if (::pipe(fds) != 0) return ErrorText("cannot make a pipe for a worker");
  // A fork copies unwritten stdio buffers. Emptying them first keeps pending text from coming out
  // a second time through the child.
  std::fflush(stdout);
  std::fflush(stderr);
  // The child leaves with _exit, so neither the destructors of the game it inherited nor the exit
  // handlers run in it. For a searching run, `work` may return in a copy further down instead of
  // in this child; that copy inherited the pipe and writes the answer.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::_exit(WriteText(fds[1], work()) ? 0 : 1);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return ErrorText("cannot start a worker process");
  }
  std::string text;
  char buffer[8192];
  // End of file comes only when no process holds the write end, so this lasts until the worker and
  // every copy it forked have closed it. An interrupted read is retried; another error leaves a
  // cut text that the caller's parse rejects.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int abnormal = 0;
  // Waiting for -1 collects the worker and the orphaned copies handed to this process, until no
  // child is left. It would also swallow an unrelated child, hence the condition above.
  for (int status = 0; ::waitpid(-1, &status, 0) > 0;) {
    // This is the raw wait status: an exit code of 1 shows as 256, a kill by signal 9 as 9. One
    // abnormal copy is enough to drop the answer, even a complete one.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) abnormal = status;
  }
  if (abnormal != 0) return ErrorText(fmt::format("the worker for this run ended abnormally (status {})", abnormal));
  return text;
}

// Loads one level into `game` (a game no level ran in) and plays it with each of `styles`, each run in a worker
// forked from this process once the level is loaded, so every run starts from the same state; returns a JSON
// array of the runs' results in the order of `styles`.
std::string PlayLevel(HeadlessGame& game, const std::string& name, const std::vector<BotStyle>& styles) {
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  nlohmann::json runs = nlohmann::json::array();
  auto built = LevelTemplate::Instantiate("Levels/Level_" + name, game.world->GetScene());
  if (!built) {
    // One error per style, so the array keeps the length that Check and Trace test for before they
    // read it.
    for (std::size_t i = 0; i < styles.size(); ++i) runs.push_back({{"error", built.ErrorMessage()}});
    return runs.dump();
  }
  auto* level = built.Value()->GetComponent<QuendraLevelBehaviour>();
  // Done before the first fork: FlightSearch::Run expects an initialised level, and each worker
  // inherits this one.
  level->Initialize(nullptr);
  // The check draws nothing: the leading log's drop shadow, a box swept down every frame, stays off.
  for (LeaderLogBehaviour* leader : game.world->GetScene().FindObjectsOfType<LeaderLogBehaviour>(true)) {
    leader->ToggleShadow(false);
  }
  // The first scene query builds the track's colliders: once here, not in every run.
  if (auto* physics = game.world->GetSystem<engine::PhysicsWorld>()) {
    // The hit is not used; only the query itself matters. The workers get the finished colliders
    // with their copy of the memory.
    physics->Raycast(glm::vec3(0.0F, 1000.0F, 0.0F), glm::vec3(0.0F, -1.0F, 0.0F), 1.0F);
  }
  // One style at a time: InWorker reaps every child of this process, so a second worker running
  // beside it would have its status taken.
  for (const BotStyle style : styles) {
    const std::string text = InWorker([&] {
      // FlightSearch::Run returns in a single process and ends the others inside itself, so it
      // must only be called within a worker. Both ways of playing get the same time limit.
      const BotResult r = style == BotStyle::Searching ? levelgen::FlightSearch(*game.world).Run(*level, 180.0F)
                                                       : LevelBot::Play(*game.world, *level, style, 180.0F);
      return ToJson(r, "").dump();
    });
    // Parsing without exceptions turns a broken answer into a discarded value, so it costs this
    // style's entry and not the whole level.
    const auto parsed = nlohmann::json::parse(text, nullptr, false);
    runs.push_back(parsed.is_discarded() ? nlohmann::json{{"error", "a worker's answer could not be read"}} : parsed);
  }
  return runs.dump();
}

// Plays every level, each in a worker process forked from this one once the game is built and before any level
// ran, at most `workers` at once, and returns their results in level order: every level starts from the same
// state whatever ran before it, so the results do not depend on the number of workers.
std::vector<std::string> RunLevels(const std::vector<std::string>& names, const std::vector<BotStyle>& styles,
                                   int workers) {
  // Indexed by level, so the order in which workers finish does not show in the result.
  std::vector<std::string> out(names.size());
  struct Running {
    std::size_t level;
    int fd;
  };
  std::map<pid_t, Running> running;
  std::size_t next = 0;
  HeadlessGame game;
  // Once is enough here, since the parent prints nothing in the loop below.
  std::fflush(stdout);
  std::fflush(stderr);
  // `workers` must be at least 1, which Check ensures; with 0 nothing would start and this would
  // spin forever.
  while (next < names.size() || !running.empty()) {
    // Fills the free places. With 2 workers and 3 levels, the third starts once one of the first
    // two is reaped. A level whose pipe or fork fails gets its error text and takes no place.
    while (next < names.size() && static_cast<int>(running.size()) < workers) {
      int fds[2];
      if (::pipe(fds) != 0) {
        out[next] = ErrorText("cannot make a pipe for a worker");
        ++next;
        continue;
      }
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(fds[0]);
        ::_exit(WriteText(fds[1], PlayLevel(game, names[next], styles)) ? 0 : 1);
      }
      ::close(fds[1]);
      // The parent has already closed its write end, so workers forked later do not inherit it and
      // cannot hold back this worker's end of file.
      if (pid < 0) {
        ::close(fds[0]);
        out[next] = ErrorText("cannot start a worker process");
      } else {
        running.emplace(pid, Running{next, fds[0]});
      }
      ++next;
    }
    // Happens when none of the last levels could be started. Polling an empty list without a
    // timeout would never return.
    if (running.empty()) continue;
    // Drain the workers' pipes as they write (a long run's events do not fit a pipe's buffer).
    std::vector<pollfd> polls;
    // Runs parallel to `polls`, so entries can be erased from the map below without upsetting the
    // walk.
    std::vector<pid_t> pids;
    for (const auto& [pid, run] : running) {
      polls.push_back({run.fd, POLLIN, 0});
      pids.push_back(pid);
    }
    ::poll(polls.data(), polls.size(), -1);
    for (std::size_t i = 0; i < polls.size(); ++i) {
      // Tests for any event, not just POLLIN: a worker that ends with nothing left to read may
      // raise only a hang-up, and the read below then returns 0.
      if (polls[i].revents == 0) continue;
      Running& run = running.at(pids[i]);
      char buffer[8192];
      // One read per ready pipe and round, so no worker's output holds up the others. Zero or an
      // error means this worker is done.
      const ssize_t n = ::read(run.fd, buffer, sizeof buffer);
      if (n > 0) {
        out[run.level].append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      ::close(run.fd);
      // Waits for this pid alone, as other workers may still be running or waiting to be reaped in
      // their own turn.
      int status = 0;
      ::waitpid(pids[i], &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // Replaces whatever text had arrived, since an answer from a worker that broke off may be
        // incomplete.
        out[run.level] = ErrorText(fmt::format("the worker for this level ended abnormally (status {})", status));
      }
      // Must come last: `run` refers into this map entry.
      running.erase(pids[i]);
    }
  }
  return out;
}

std::string Cell(const BotResult& r) {
  if (r.Finished) return fmt::format("x{}", r.Multiplier);
  return fmt::format("fail@{:.0f}", r.Progress);
}

// The searching bot's timing per flight: "." for the diver's, else its index in SearchTimings().
std::string Choices(const BotResult& r) {
  std::string out;
  // One character per flight: 1 to 9 as digits, then letters from 10 on, so timings 0, 3 and 12
  // give ".3c". A finish flight is recorded as 0 and shows as a dot too.
  for (const int t : r.FlightTimings) out += t == 0 ? '.' : static_cast<char>(t < 10 ? '0' + t : 'a' + t - 10);
  return out;
}

// Plays the named levels, or all shipped ones, and prints a row for each. The exit code is 1 when
// a level could not be played, a verdict failed or too few levels reached the diver's target.
int Check(std::vector<std::string> args) {
  engine::Log::SetConsoleOutput(false);
  bool verbose = false;
  // hardware_concurrency may return 0 when the count is unknown.
  int workers = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
  std::vector<std::string> names;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-v") {
      verbose = true;
    } else if (args[i] == "-j" && i + 1 < args.size()) {
      workers = std::max(1, std::atoi(args[++i].c_str()));
    } else {
      names.push_back(args[i]);
    }
  }
  std::vector<int> numbers;
  const auto plans = LevelGenerator::ShippedLevels();
  if (names.empty()) {
    for (const LevelPlan& plan : plans) names.push_back(plan.Name);
  }
  for (const std::string& name : names) {
    // A shipped level's number is its place in the list, counted from 1, whatever its name says.
    // Another name counts by its leading digits: "12" gives 12, and one without digits gives 0,
    // raised to 1 below.
    int number = std::atoi(name.c_str());
    for (std::size_t i = 0; i < plans.size(); ++i) {
      if (plans[i].Name == name) number = static_cast<int>(i) + 1;
    }
    numbers.push_back(std::max(1, number));
  }
  const auto started = std::chrono::steady_clock::now();
  // The order matters: the results come back in it and are unpacked by position into LevelRuns
  // below.
  const std::vector<BotStyle> styles{BotStyle::Idle, BotStyle::Novice, BotStyle::Diver, BotStyle::Searching};
  const std::vector<std::string> texts = RunLevels(names, styles, workers);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  std::printf("%-5s %-7s %-10s %-10s %-10s %-10s %s\n", "level", "verdict", "idle", "novice", "diver", "searching",
              "searching timing per flight (.: the diver's, N: SearchTimings()[N])");
  int failures = 0;
  int diverTargets = 0;
  for (std::size_t l = 0; l < names.size(); ++l) {
    std::string error;
    std::vector<std::optional<BotResult>> runs;
    const auto parsed = nlohmann::json::parse(texts[l], nullptr, false);
    if (parsed.is_array() && parsed.size() == styles.size()) {
      for (const auto& run : parsed) {
        std::string why;
        runs.push_back(FromJson(run, why));
        // A single unreadable run makes the whole level an error, because the verdict needs all
        // four. The first message is the one shown.
        if (!runs.back() && error.empty()) error = why;
      }
    } else if (parsed.is_object() && parsed.contains("error")) {
      error = parsed["error"].get<std::string>();
    } else {
      error = "a worker's answer could not be read";
    }
    if (!error.empty()) {
      std::printf("%-5s ERROR   %s\n", names[l].c_str(), error.c_str());
      // The level is not judged and cannot count towards the diver's target, yet it still counts
      // in the total that target is measured against.
      ++failures;
      continue;
    }
    LevelRuns level{*runs[0], *runs[1], *runs[2], *runs[3]};
    // The diver's run is one of the searching bot's candidates: the search keeps it when it did no better.
    const bool diversRun = LevelBot::Score(level.Diver) > LevelBot::Score(level.Searching);
    // From here on the verdict, the table cell and the printed events all use the diver's run. On
    // equal scores the searching run stays, with its own choices.
    if (diversRun) level.Searching = level.Diver;
    const LevelVerdict verdict = LevelBot::Judge(level, LevelRules{numbers[l]});
    if (level.Diver.Finished && level.Diver.Multiplier >= LevelBot::DiverTarget) ++diverTargets;
    std::printf("%-5s %-7s %-10s %-10s %-10s %-10s %s\n", names[l].c_str(), verdict.Ok ? "ok" : "FAIL",
                Cell(level.Idle).c_str(), Cell(level.Novice).c_str(), Cell(level.Diver).c_str(),
                Cell(level.Searching).c_str(), diversRun ? "the diver's run" : Choices(level.Searching).c_str());
    if (!verdict.Ok) {
      ++failures;
      std::printf("      %s\n", verdict.Reason.c_str());
    }
    const std::pair<const char*, const BotResult*> all[] = {
        {"idle", &level.Idle}, {"novice", &level.Novice}, {"diver", &level.Diver}, {"searching", &level.Searching}};
    for (const auto& [who, r] : all) {
      // Without -v only the unfinished runs of a failed level are printed; with it, every run of
      // every level.
      if (!verbose && (verdict.Ok || r->Finished)) continue;
      std::printf("      %s: %s\n", who, Summary(*r).c_str());
      if (!r->FailureCause.empty()) std::printf("      %s\n", r->FailureCause.c_str());
      PrintEvents(*r);
    }
  }
  // Doubling avoids a rounded-down half: 3 of 7 gives 6 >= 7 and fails, while 7 / 2 would have let
  // it pass. When a single level is checked, the diver has to reach the target on it.
  const bool half = 2 * diverTargets >= static_cast<int>(names.size());
  std::printf("diver x%d or more on %d of %zu levels%s\n", LevelBot::DiverTarget, diverTargets, names.size(),
              half ? "" : " (FAIL: at least half should reach it)");
  if (!half) ++failures;
  // Time and worker count vary from run to run, so they go to stderr and the table on stdout stays
  // the same for any -j.
  std::fprintf(stderr, "levelgen check: %zu levels in %.2f s with %d workers\n", names.size(), wall, workers);
  return failures == 0 ? 0 : 1;
}

// Where loading put the jump points and gates: position and the slope of the track under them.
int Info(const std::string& name) {
  engine::Log::SetConsoleOutput(false);
  HeadlessGame game;
  auto built = LevelTemplate::Instantiate("Levels/Level_" + name, game.world->GetScene());
  if (!built) {
    std::fprintf(stderr, "levelgen: %s\n", built.ErrorMessage().c_str());
    return 1;
  }
  engine::GameObject* root = built.Value();
  for (PathBehaviour* path : root->GetComponentsInChildren<PathBehaviour>(true)) {
    const glm::vec3 a = path->GetPositionByDistance(0.0F);
    const glm::vec3 b = path->GetPositionByDistance(path->Length());
    std::printf("%-8s %-7s length %6.0f  from z %5.0f y %4.0f to z %5.0f y %4.0f\n", path->GetGameObject().Name().c_str(),
                path->IsBooster() ? "booster" : "path", static_cast<double>(path->Length()), static_cast<double>(a.z),
                static_cast<double>(a.y), static_cast<double>(b.z), static_cast<double>(b.y));
  }
  // Uses the first path, not the nearest, that passes within 16 units of the point. A point off
  // every path gives 0, which looks the same as flat track.
  auto slopeAt = [&](const glm::vec3& p) {
    for (PathBehaviour* path : root->GetComponentsInChildren<PathBehaviour>(true)) {
      const float d = path->GetDistanceByPosition(p);
      const glm::vec3 on = path->GetPositionByDistance(d);
      if (glm::length(on - p) > 16.0F) continue;
      const glm::vec3 t = path->GetTangentByDistance(d);
      // Degrees, ignoring any sideways turn: a tangent with y -1 and z 1 gives -45, so a track
      // falling towards +z is negative.
      return std::atan2(t.y, t.z) * 57.2958F;
    }
    return 0.0F;
  };
  for (JumpPoint* jump : root->GetComponentsInChildren<JumpPoint>(true)) {
    const glm::vec3 p = jump->GetTransform().Position();
    std::printf("jump     z %6.0f y %5.0f slope %5.1f%s%s\n", static_cast<double>(p.z), static_cast<double>(p.y),
                static_cast<double>(slopeAt(p)), jump->FinishJump() ? " finish" : "", jump->ForceJump() ? " forced" : "");
  }
  for (InteractableParentBehaviour* gate : root->GetComponentsInChildren<InteractableParentBehaviour>(true)) {
    const glm::vec3 p = gate->GetTransform().Position();
    std::printf("gate     z %6.0f y %5.0f slope %5.1f %s\n", static_cast<double>(p.z), static_cast<double>(p.y),
                static_cast<double>(slopeAt(p)), gate->GetGameObject().Name().c_str());
  }
  return 0;
}

int Trace(const std::string& name, const std::string& styleName) {
  engine::Log::SetConsoleOutput(false);
  // An unknown style matches nothing and ends in Usage before any game is built.
  for (BotStyle style : {BotStyle::Diver, BotStyle::Idle, BotStyle::Novice, BotStyle::Searching}) {
    if (styleName != BotStyleName(style)) continue;
    HeadlessGame game;
    // Loads the level in this process and forks only for the run, so the game has to be a new one.
    const auto parsed = nlohmann::json::parse(PlayLevel(game, name, {style}), nullptr, false);
    // Stands when the answer has the wrong shape; FromJson overwrites it with the worker's own
    // message.
    std::string error = "a worker's answer could not be read";
    const auto r = parsed.is_array() && parsed.size() == 1 ? FromJson(parsed[0], error) : std::nullopt;
    if (!r) {
      std::fprintf(stderr, "levelgen: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s %s: %s\n", name.c_str(), styleName.c_str(), Summary(*r).c_str());
    if (style == BotStyle::Searching) std::printf("  timing per flight: %s\n", Choices(*r).c_str());
    if (!r->Reason.empty()) std::printf("  %s\n", r->Reason.c_str());
    PrintEvents(*r);
    // A run that failed or got stuck returns 1, the same as one that could not be played.
    return r->Finished ? 0 : 1;
  }
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "generate") return Generate(argc > 2 ? fs::path(argv[2]) : fs::path("assets/Levels"));
  if (command == "check") return Check(std::vector<std::string>(argv + 2, argv + argc));
  // With the wrong number of arguments, `info` and `trace` fall through to the authoring commands
  // and from there to Usage.
  if (command == "info" && argc == 3) return Info(argv[2]);
  if (command == "trace" && argc >= 3) return Trace(argv[2], argc > 3 ? argv[3] : "diver");
  // Tests whether there is a code, not its value, so a 0 from an authoring command is returned as
  // success. Without a code the command is unknown and the usage text follows.
  if (auto code = levelgen::RunAuthoringCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr)) {
    return *code;
  }
  return Usage();
}
