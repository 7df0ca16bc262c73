/*
 * Checks how the save folder is chosen from environment variables and what opening it does on
 * disk. The override comes first, then the XDG data folder, then a path below the home folder;
 * with none usable, the result is an error. The variables are set before each call to resolve or
 * open.
 */
#include "engine/io/SaveDirectory.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "IoTestSupport.h"

namespace engine {
namespace {

using test::IoLogCapture;
using test::ScopedEnv;
using test::TempDir;

TEST(SaveDirectoryTest, ResolutionOrder) {
  struct Case {
    const char* name;
    std::optional<std::string> saveDir;
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    std::optional<std::string> expected;  // nullopt: an error
  };
  const Case cases[] = {
      {"override wins", "/tmp/q-save", "/xdg", "/home/p", "/tmp/q-save"},
      {"empty override is ignored", "", "/xdg", "/home/p", "/xdg/quendra"},
      {"xdg data home", std::nullopt, "/xdg", "/home/p", "/xdg/quendra"},
      {"relative xdg is ignored", std::nullopt, "rel/xdg", "/home/p", "/home/p/.local/share/quendra"},
      {"home only", std::nullopt, std::nullopt, "/home/p", "/home/p/.local/share/quendra"},
      {"nothing usable", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  IoLogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three variables are controlled on each pass, since one inherited from the host could
    // decide the result.
    ScopedEnv saveDir("QUENDRA_SAVE_DIR", c.saveDir);
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    auto resolved = SaveDirectory::Resolve();
    if (c.expected) {
      ASSERT_TRUE(resolved.Ok()) << resolved.ErrorMessage();
      EXPECT_EQ(resolved.Value(), std::filesystem::path(*c.expected));
    } else {
      ASSERT_FALSE(resolved.Ok());
      EXPECT_NE(resolved.ErrorMessage().find("HOME"), std::string::npos);
    }
  }
}

TEST(SaveDirectoryTest, OpenCreatesTheFolder) {
  TempDir dir;
  // Neither "nested" nor "save" exists yet, so Open has to create more than one level.
  ScopedEnv saveDir("QUENDRA_SAVE_DIR", (dir / "nested" / "save").string());
  auto save = SaveDirectory::Open();
  ASSERT_TRUE(save.Ok()) << save.ErrorMessage();
  EXPECT_TRUE(std::filesystem::is_directory(dir / "nested" / "save"));
  EXPECT_EQ(save->FilePath("prefs.db"), dir / "nested" / "save" / "prefs.db");
}

TEST(SaveDirectoryTest, FileInTheWayIsAnError) {
  IoLogCapture log;
  TempDir dir;
  // A regular file at the chosen path cannot serve as the folder, so Open must fail and name the
  // path.
  test::WriteFile(dir / "blocker", "x");
  ScopedEnv saveDir("QUENDRA_SAVE_DIR", (dir / "blocker").string());
  auto save = SaveDirectory::Open();
  ASSERT_FALSE(save.Ok());
  EXPECT_NE(save.ErrorMessage().find("blocker"), std::string::npos);
}

}  // namespace
}  // namespace engine
