// levelgen: the level authoring tool.
//
//   levelgen generate [DIR]        write every shipped level template into DIR (default assets/Levels)
//   levelgen check [NAME...]       play levels headless with a diving and a gliding bot
//   levelgen reroll FILE SEED      give every gate block of a template a fresh random value
//   levelgen jump-points FILE      place one jump point 21 units before every crest above y 0

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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

namespace {

using namespace CpiTemplate::Game::Scripts;
namespace fs = std::filesystem;

int Usage() {
  std::fputs(
      "usage: levelgen generate [DIR] | check [NAME...] | reroll FILE SEED | jump-points FILE\n"
      "  generate     write the shipped level templates (default DIR: assets/Levels)\n"
      "  check        play each level with a diving and a gliding bot; non-zero exit if one is not finished\n"
      "  reroll       new random gate values (adders 10..24, others 5..9) in a template file\n"
      "  jump-points  one jump point 21 units before each crest of the first path whose height is above 0\n",
      stderr);
  return 2;
}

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

// One headless game with a throw-away save, as the tests build it.
struct HeadlessGame {
  fs::path dir;
  std::optional<engine::World> world;
  std::optional<engine::KeyValueStore> store;
  std::optional<engine::ObscuredStore> obscured;

  HeadlessGame() {
    dir = fs::temp_directory_path() / ("levelgen-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    world.emplace(engine::WorldOptions{0x1e7e1, 0.02F});
    store.emplace(std::move(engine::KeyValueStore::Open(dir / "save.db")).Value());
    engine::PlayerPrefs::Bind(&*store);
    obscured.emplace(std::move(engine::ObscuredStore::Create(*store, "levelgen", "levelgen")).Value());
    Velmora::Plugins::VelStats::PlayerStats::UseStore(&*obscured);
    ::Game::Scripts::Models::PlayerData::ResetRegistration();
    Velmora::Plugins::VelStats::PlayerStats::Initialize(&::Game::Scripts::Models::PlayerData::Stats());
    ::Game::Scripts::Models::PlayerData::Instance().SetFirstLevelCompleted(true);
    ::Game::Scripts::Models::PlayerData::Instance().SetDiveTutorialShown(true);
    GameScene::Build(*world);
  }
  ~HeadlessGame() {
    world->GetScene().Clear();
    world.reset();
    Velmora::Plugins::VelStats::PlayerStats::UseStore(nullptr);
    engine::PlayerPrefs::Bind(nullptr);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

std::optional<BotResult> PlayOnce(const std::string& name, BotStyle style, std::string& error) {
  HeadlessGame game;
  auto built = LevelTemplate::Instantiate("Levels/Level_" + name, game.world->GetScene());
  if (!built) {
    error = built.ErrorMessage();
    return std::nullopt;
  }
  auto* level = built.Value()->GetComponent<QuendraLevelBehaviour>();
  level->Initialize(nullptr);
  return LevelBot::Play(*game.world, *level, style, 180.0F);
}

int Check(std::vector<std::string> names) {
  engine::Log::SetConsoleOutput(false);
  if (names.empty()) {
    for (const LevelPlan& plan : LevelGenerator::ShippedLevels()) names.push_back(plan.Name);
  }
  int failures = 0;
  for (const std::string& name : names) {
    std::string error;
    const auto diver = PlayOnce(name, BotStyle::Diver, error);
    if (!diver) {
      std::printf("%-6s ERROR %s\n", name.c_str(), error.c_str());
      ++failures;
      continue;
    }
    const auto glider = PlayOnce(name, BotStyle::Glider, error);
    const bool ok = diver->Finished;
    std::printf("%-6s %s  diver: x%-3d %5.1fs jump %5.1f logs %3d   glider: %s x%-3d %5.1fs jump %5.1f\n",
                name.c_str(), ok ? "ok  " : "FAIL", diver->Multiplier, static_cast<double>(diver->Seconds),
                static_cast<double>(diver->FinishJumpSpeed), diver->LogsAtEnd,
                glider && glider->Finished ? "finished" : "stopped ", glider ? glider->Multiplier : 0,
                glider ? static_cast<double>(glider->Seconds) : 0.0,
                glider ? static_cast<double>(glider->FinishJumpSpeed) : 0.0);
    if (!ok) {
      ++failures;
      if (!diver->Reason.empty()) std::printf("       %s\n", diver->Reason.c_str());
    }
  }
  return failures == 0 ? 0 : 1;
}

std::optional<nlohmann::ordered_json> ReadTemplate(const fs::path& file) {
  std::ifstream in(file);
  if (!in) {
    std::fprintf(stderr, "levelgen: cannot read %s\n", file.string().c_str());
    return std::nullopt;
  }
  const auto j = nlohmann::ordered_json::parse(in, nullptr, false);
  if (j.is_discarded()) {
    std::fprintf(stderr, "levelgen: %s is not valid JSON\n", file.string().c_str());
    return std::nullopt;
  }
  return j;
}

int Write(const fs::path& file, const nlohmann::ordered_json& j) {
  std::ofstream out(file);
  out << j.dump(2) << "\n";
  return out ? 0 : 1;
}

int ReRoll(const fs::path& file, std::uint64_t seed) {
  auto j = ReadTemplate(file);
  if (!j) return 1;
  engine::Random random(seed);
  auto roll = [&](int lo, int hi) { return random.Range(lo, hi); };
  for (auto& gate : (*j)["gates"]) {
    for (auto& block : gate["blocks"]) {
      const auto type = block.value("kind", "adder") == "adder" ? InteractableTypes::Adder : InteractableTypes::Subtracter;
      block["value"] = InteractableParentBehaviour::GetRandomValue(type, roll);
    }
  }
  return Write(file, *j);
}

int JumpPoints(const fs::path& file) {
  auto j = ReadTemplate(file);
  if (!j || !j->contains("paths") || (*j)["paths"].empty()) return 1;
  const auto& points = (*j)["paths"][0]["points"];
  nlohmann::ordered_json jumps = nlohmann::ordered_json::array();
  float distance = 0.0F;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const float dz = points[i][2].get<float>() - points[i - 1][2].get<float>();
    const float dy = points[i][1].get<float>() - points[i - 1][1].get<float>();
    distance += std::sqrt(dz * dz + dy * dy);
    if (points[i][1].get<float>() > 0.0F) jumps.push_back({{"path", 0}, {"distance", distance - 21.0F}});
  }
  (*j)["jumpPoints"] = jumps;
  return Write(file, *j);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "generate") return Generate(argc > 2 ? fs::path(argv[2]) : fs::path("assets/Levels"));
  if (command == "check") return Check(std::vector<std::string>(argv + 2, argv + argc));
  if (command == "reroll" && argc == 4) return ReRoll(argv[2], std::stoull(argv[3]));
  if (command == "jump-points" && argc == 3) return JumpPoints(argv[2]);
  return Usage();
}
