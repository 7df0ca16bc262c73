// The game's executable as a newcomer runs it: a fresh install (empty save
// folder) against the GM dev server, the built-in player pressing the real
// buttons through the input system (the tap to start, the holds, the claim),
// headless with exact frames. What the player did is read back from the
// game's log, the server's database and the analytics log.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#if __has_include("gmdev/DevServer.h")
#include "gmdev/DevServer.h"
#define QUENDRA_HAS_DEV_SERVER 1
#endif

namespace {

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

#ifdef QUENDRA_HAS_DEV_SERVER
/// The number that follows `after` on every line holding `marker`, in order.
std::vector<int> Numbers(const std::string& text, const std::string& marker, const std::string& after) {
  std::vector<int> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find(marker);
    if (at == std::string::npos) continue;
    const std::size_t number = line.find(after, at);
    if (number != std::string::npos) found.push_back(std::atoi(line.c_str() + number + after.size()));
  }
  return found;
}

int CountOf(const std::string& text, const std::string& needle) {
  int n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}
#endif

/// Runs the game with the given arguments and extra environment; returns its exit code.
int RunGame(const std::string& arguments, const std::string& environment) {
  const std::string command = environment + " SDL_AUDIODRIVER=dummy '" QUENDRA_GAME_EXECUTABLE "' " + arguments + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#ifdef QUENDRA_HAS_DEV_SERVER
TEST(GameScenario, AFreshInstallPlaysFiveLevelsAgainstTheDevServer) {
  quendra::test::TempDir dir;
  gmdev::DevServerConfig config;
  config.dataDir = dir / "server";
  config.port = 0;
  config.logRequests = false;
  gmdev::GameConfig game;
  game.id = 1001;
  game.secretKey = "scenario-secret-key-5d2f";
  game.gameSettingsJson = R"({"trackProgress":true,"liveTuneEnabled":false,"minClientVersion":0.0})";
  game.remoteSettingsJson = R"({"idfaAuthenticationOnInitialize":false})";
  config.games.push_back(game);
  gmdev::DevServer server(std::move(config));
  const auto started = server.Start();
  ASSERT_TRUE(started.HasValue()) << started.Error();

  const std::filesystem::path save = dir / "save";
  const std::string environment = "QUENDRA_SAVE_DIR='" + save.string() + "' XDG_CONFIG_HOME='" + dir.Path().string() +
                                  "' QUENDRA_SETTINGS= QUENDRA_GM_TRACKER_URL='" + server.BaseUrl() +
                                  "' QUENDRA_GM_GAME_ID=1001 QUENDRA_GM_SECRET_KEY='" + game.secretKey +
                                  "' QUENDRA_GM_CA_FILE='" + server.CaFile().string() + "'";
  ASSERT_EQ(RunGame("--headless --autoplay --seed 5 --frames 13000", environment), 0);

  const std::string log = ReadFile(save / "quendra.log");
  ASSERT_NE(log.find("POST /tracker/initialize: 200"), std::string::npos) << log;
  // Loading panel, GM start-up, fade, level, game-over panel, claim, credit, next level: five times.
  const std::vector<int> earned = Numbers(log, "Game-over panel opened:", "ed, ");
  const std::vector<int> credited = Numbers(log, "Coins credited: ", "credited: ");
  ASSERT_GE(earned.size(), 5U) << log;
  const int claims = CountOf(log, "Claim pressed");
  // One credit per claim; the run may stop with the last panel open or its coins still in the air.
  EXPECT_GE(claims, 5);
  EXPECT_LE(claims - static_cast<int>(credited.size()), 1);
  EXPECT_LE(earned.size() - credited.size(), 1U);
  for (std::size_t i = 0; i < credited.size(); ++i) EXPECT_EQ(credited[i], earned[i]) << "panel " << i;
  EXPECT_GE(earned.front(), 300) << "the first level pays at least 300";
  const std::vector<int> levels = Numbers(log, " started (player level ", "player level ");
  ASSERT_GE(levels.size(), 5U);
  EXPECT_EQ(levels.front(), 1);
  EXPECT_LT(log.find("Begin TRANSITION"), log.find("Level 01 started")) << "the fade covers the first level's build";
  EXPECT_EQ(log.find(game.secretKey), std::string::npos) << "the secret key is never logged";

  // The server holds the start-up and the progress of every finished level, and the play-time reports.
  std::vector<std::string> steps;
  for (const auto& record : server.ProgressRecords()) steps.push_back(record.stepName);
  ASSERT_GE(steps.size(), 5U);
  EXPECT_EQ(steps[0], "GameStart");
  EXPECT_EQ(steps[1], "L001");
  EXPECT_EQ(steps[2], "L002");
  EXPECT_EQ(steps[3], "L003");
  EXPECT_EQ(steps[4], "L004");
  EXPECT_FALSE(server.SessionData().empty());
  EXPECT_EQ(server.Players().size(), 1U);

  const std::string analytics = ReadFile(save / "analytics.jsonl");
  EXPECT_EQ(CountOf(analytics, R"("eventName":"FirstOpen")"), 1) << analytics;
  EXPECT_EQ(CountOf(analytics, R"("eventName":"FirstLevelCompleted")"), 1) << analytics;
}
#endif

TEST(GameScenario, ALevelThatCannotBePlayedStopsAtOnceWithCode2) {
  quendra::test::TempDir dir;
  std::filesystem::create_directories(dir / "assets/Levels");
  std::ofstream(dir / "assets/Levels/Level_01.json") << "";
  std::ofstream(dir / "assets/Levels/Level_02.json") << "{\"paths\": 3}";
  std::filesystem::copy_file(std::filesystem::path(QUENDRA_SOURCE_DIR) / "assets/Levels/Level_03.json",
                             dir / "assets/Levels/Level_03.json");
  const std::string environment = "QUENDRA_ASSETS='" + (dir / "assets").string() + "' QUENDRA_SAVE_DIR='" +
                                  (dir / "save").string() + "'";
  for (const char* level : {"99", "01", "02"}) {
    SCOPED_TRACE(level);
    const std::string out = (dir / "out.txt").string();
    const std::string command = environment + " '" QUENDRA_GAME_EXECUTABLE "' --headless --frames 5 --level " + level + " 2>'" +
                                out + "' >/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::string message = ReadFile(out);
    EXPECT_NE(message.find("level '" + std::string(level) + "' cannot be played"), std::string::npos) << message;
    EXPECT_NE(message.find("Levels that exist: 01, 02, 03"), std::string::npos) << message;
  }
  EXPECT_EQ(RunGame("--headless --frames 5 --level 03", environment), 0) << "a sound level plays";
}

}  // namespace
