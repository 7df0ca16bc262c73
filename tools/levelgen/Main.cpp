// levelgen: the level authoring tool.
//
//   levelgen generate [DIR]        write every shipped level template into DIR (default assets/Levels)
//   levelgen check [-v] [NAME...]  play levels headless with a diving and a first-time bot
//   levelgen trace NAME [STYLE]    one headless run with its events
//   levelgen reroll FILE SEED      give every gate block of a template a fresh random value
//   levelgen jump-points FILE      place one jump point 21 units before every crest above y 0

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Authoring.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/ObscuredStore.h"
#include "engine/io/PlayerPrefs.h"
#include "game/flow/GameScene.h"
#include "game/flow/LevelBehaviour.h"
#include "game/flow/models/PlayerData.h"
#include "game/level/LevelBot.h"
#include "game/level/LevelGenerator.h"
#include "game/level/LevelTemplate.h"
#include "game/runner/InteractableBehaviour.h"
#include "game/runner/JumpPoint.h"
#include "game/runner/PathBehaviour.h"

namespace {

using namespace CpiTemplate::Game::Scripts;
namespace fs = std::filesystem;

// Returns 2 so that a caller can end with `return Usage();`, the same exit code
// RunAuthoringCommand gives for a bad command line. The text goes to stderr, which keeps it out of
// redirected results.
int Usage() {
  std::fputs(
      "usage: levelgen generate [DIR] | check [-v] [NAME...] | trace NAME [STYLE] | info NAME | AUTHORING COMMAND\n"
      "  generate     write the shipped level templates (default DIR: assets/Levels)\n"
      "  check        play each level with a diving and a first-time bot; non-zero exit unless both finish\n"
      "               and the diver earns at least x10 and more than the first-time bot (-v: every run's events)\n"
      "  trace        one run's events; STYLE is diver (default), glider or novice\n"
      "  info         where a level's jump points and gates are, and the slope there\n"
      "authoring commands, each editing a template file in place:\n",
      stderr);
  std::fputs(levelgen::AuthoringUsage(), stderr);
  return 2;
}

int Generate(const fs::path& dir) {
  std::error_code ec;
  // The error_code overload does not throw. A directory that could not be made shows up below,
  // when the first file in it fails to open.
  fs::create_directories(dir, ec);
  for (const LevelPlan& plan : LevelGenerator::ShippedLevels()) {
    const fs::path file = dir / ("Level_" + plan.Name + ".json");
    std::ofstream out(file);
    out << LevelGenerator::Generate(plan).dump(2) << "\n";
    // The stream's state covers a failed open as well as a failed insertion. The first failure
    // ends the command, and files written before it stay.
    if (!out) {
      std::fprintf(stderr, "levelgen: could not write %s\n", file.string().c_str());
      return 1;
    }
    std::printf("wrote %s\n", file.string().c_str());
  }
  return 0;
}

// One headless game with a throw-away save, as the tests build it.
struct HeadlessGame {
  fs::path dir;
  // These are optionals because the constructor body builds them one by one. Keep obscured
  // declared after store: members are destroyed in reverse order, so obscured goes before the
  // store it was created from.
  std::optional<engine::World> world;
  std::optional<engine::KeyValueStore> store;
  std::optional<engine::ObscuredStore> obscured;

  HeadlessGame() {
    // The process id keeps two levelgen processes apart. Games within one process get the same
    // directory, so they have to live one after another, each removing it at its end.
    dir = fs::temp_directory_path() / ("levelgen-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    world.emplace(engine::WorldOptions{0x1e7e1, 0.02F});
    store.emplace(std::move(engine::KeyValueStore::Open(dir / "save.db")).Value());
    engine::PlayerPrefs::Bind(&*store);
    obscured.emplace(std::move(engine::ObscuredStore::Create(*store, "levelgen", "levelgen")).Value());
    // The bindings made here are global, not part of this object, so they are set up again for
    // each game; check builds two per level. The store is bound before the stats are initialized,
    // and the scene is built last, once the save and its flags are in place.
    Velmora::Plugins::VelStats::PlayerStats::UseStore(&*obscured);
    ::Game::Scripts::Models::PlayerData::ResetRegistration();
    Velmora::Plugins::VelStats::PlayerStats::Initialize(&::Game::Scripts::Models::PlayerData::Stats());
    ::Game::Scripts::Models::PlayerData::Instance().SetFirstLevelCompleted(true);
    ::Game::Scripts::Models::PlayerData::Instance().SetDiveTutorialShown(true);
    GameScene::Build(*world);
  }
  ~HeadlessGame() {
    // The scene and world go first, while the stores are still bound, so teardown code that uses
    // them finds them. The globals are then cleared before the members they point to are destroyed
    // after this body.
    world->GetScene().Clear();
    world.reset();
    Velmora::Plugins::VelStats::PlayerStats::UseStore(nullptr);
    engine::PlayerPrefs::Bind(nullptr);
    std::error_code ec;
    // A destructor that lets an exception out ends the program, hence the error_code overload here
    // too.
    fs::remove_all(dir, ec);
  }
};

// Each call builds its own game, so a run starts with a new world and save. The result is empty,
// with error filled in, only when the level cannot be instantiated; a run that fails or gets stuck
// still returns a BotResult.
std::optional<BotResult> PlayOnce(const std::string& name, BotStyle style, std::string& error) {
  HeadlessGame game;
  auto built = LevelTemplate::Instantiate("Levels/Level_" + name, game.world->GetScene());
  if (!built) {
    error = built.ErrorMessage();
    return std::nullopt;
  }
  // The component belongs to the scene inside game, so the pointer must not outlive this function;
  // the result is returned by value.
  auto* level = built.Value()->GetComponent<QuendraLevelBehaviour>();
  level->Initialize(nullptr);
  return LevelBot::Play(*game.world, *level, style, 180.0F);
}

void PrintEvents(const BotResult& r) {
  for (const std::string& e : r.Events) std::printf("         %s\n", e.c_str());
}

std::string Summary(const BotResult& r) {
  // snprintf cuts off a line that would not fit. Finished is tested before Failed, and a run with
  // neither flag reads "stuck".
  char line[160];
  std::snprintf(line, sizeof line, "%-8s x%-3d zone %2d %5.1fs jump %5.1f logs %2d flight %.1fs",
                r.Finished ? "finished" : r.Failed ? "failed" : "stuck", r.Multiplier, r.Zone,
                static_cast<double>(r.Seconds), static_cast<double>(r.FinishJumpSpeed), r.LogsAtEnd,
                static_cast<double>(r.LongestFlight));
  return line;
}

int Check(std::vector<std::string> args) {
  engine::Log::SetConsoleOutput(false);
  bool verbose = false;
  std::vector<std::string> names;
  for (const std::string& a : args) {
    // The flag may stand anywhere among the names. With `-v` alone, names stays empty and every
    // shipped level is played.
    if (a == "-v") {
      verbose = true;
    } else {
      names.push_back(a);
    }
  }
  if (names.empty()) {
    for (const LevelPlan& plan : LevelGenerator::ShippedLevels()) names.push_back(plan.Name);
  }
  int failures = 0;
  for (const std::string& name : names) {
    std::string error;
    const auto fast = PlayOnce(name, LevelBot::FastStyle, error);
    // The second run is skipped when the first could not load, so error still holds the first
    // run's message.
    const auto slow = fast ? PlayOnce(name, LevelBot::SlowStyle, error) : std::nullopt;
    if (!fast || !slow) {
      std::printf("%-4s ERROR %s\n", name.c_str(), error.c_str());
      ++failures;
      continue;
    }
    const LevelVerdict verdict = LevelBot::Judge(*fast, *slow);
    std::printf("%-4s %s %s: %s | %s: %s\n", name.c_str(), verdict.Ok ? "ok  " : "FAIL", BotStyleName(LevelBot::FastStyle),
                Summary(*fast).c_str(), BotStyleName(LevelBot::SlowStyle), Summary(*slow).c_str());
    if (!verdict.Ok) {
      ++failures;
      std::printf("     %s\n", verdict.Reason.c_str());
    }
    // A run that did not finish prints its events even without -v. If the first finishes and the
    // second gets stuck, only the second's list appears.
    if (verbose || !fast->Finished) {
      std::printf("     %s:\n", BotStyleName(LevelBot::FastStyle));
      PrintEvents(*fast);
    }
    if (verbose || !slow->Finished) {
      std::printf("     %s:\n", BotStyleName(LevelBot::SlowStyle));
      PrintEvents(*slow);
    }
  }
  // The count is reduced to 0 or 1 because an exit status keeps only its low 8 bits: 256 failures
  // would otherwise read as success.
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
  // Gives the slope in degrees at p. The first path passing within 16 units is used, even if a
  // later one is nearer.
  auto slopeAt = [&](const glm::vec3& p) {
    for (PathBehaviour* path : root->GetComponentsInChildren<PathBehaviour>(true)) {
      const float d = path->GetDistanceByPosition(p);
      const glm::vec3 on = path->GetPositionByDistance(d);
      if (glm::length(on - p) > 16.0F) continue;
      const glm::vec3 t = path->GetTangentByDistance(d);
      // Only y and z count, with 57.2958 turning radians into degrees: a tangent of (0, 1, 1)
      // gives 45, and (0, -1, 1) gives -45.
      return std::atan2(t.y, t.z) * 57.2958F;
    }
    // No path was near enough, so a printed slope of 0 can mean this as well as level track.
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
  for (BotStyle style : {BotStyle::Diver, BotStyle::Glider, BotStyle::Novice}) {
    // The style is matched before any game is built. A name that matches none of the three leaves
    // the loop and ends in the usage text with code 2.
    if (styleName != BotStyleName(style)) continue;
    std::string error;
    const auto r = PlayOnce(name, style, error);
    if (!r) {
      std::fprintf(stderr, "levelgen: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s %s: %s\n", name.c_str(), styleName.c_str(), Summary(*r).c_str());
    if (!r->Reason.empty()) std::printf("  %s\n", r->Reason.c_str());
    PrintEvents(*r);
    // An unfinished run gives 1, the same code as a level that could not be loaded.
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
  // With a wrong argument count, info and trace fall through to the usage text at the end.
  if (command == "info" && argc == 3) return Info(argv[2]);
  if (command == "trace" && argc >= 3) return Trace(argv[2], argc > 3 ? argv[3] : "diver");
  // The vector starts at argv + 1 because args[0] must be the command name. The condition tests
  // whether a code is present, not its value, so a successful 0 is returned here too.
  if (auto code = levelgen::RunAuthoringCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr)) {
    return *code;
  }
  return Usage();
}
