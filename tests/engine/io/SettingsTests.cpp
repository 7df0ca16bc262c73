/*
 * Checks how Settings turns TOML text into typed lookups by dotted key, and what it reports when
 * text, types, files or environment values are wrong. Most tests parse kDocument through
 * ParseOrFail and query the result, while the file cases write into a temporary folder and go
 * through Settings::Load. Lookups also consult QUENDRA_ environment variables, and do so at the
 * time of the call, so a ScopedEnv made after parsing still counts as long as it is alive. Lookups
 * also leave a trace in the settings object: CheckEveryKeyRead reports the keys that were not
 * asked for.
 */
#include "engine/io/Settings.h"

#include <string>

#include <gtest/gtest.h>

#include "IoTestSupport.h"

namespace engine {
namespace {

using test::IoLogCapture;
using test::ScopedEnv;
using test::TempDir;
using test::WriteFile;

// Several tests share these values, so a change here shifts their expectations. The integer
// retries, the nested [gm.ca] table and the hyphen in dev-key each feed a particular case below.
constexpr std::string_view kDocument = R"(title = "Quendra"
[gm]
base_url = "https://gm.example.test/api"
game_id = 42
timeout = 12.5
retries = 3
secret_key = "s3cr3t-value"
verify = true
[gm.ca]
file = "ca.pem"
[analytics]
dev-key = "AF-dev-key-value"
)";

// Uses EXPECT because gtest's ASSERT macros only work in functions returning void. The name
// "test.toml" is the source name that the error messages are later expected to quote.
Settings ParseOrFail(std::string_view text) {
  auto settings = Settings::Parse(text, "test.toml");
  EXPECT_TRUE(settings.Ok()) << settings.ErrorMessage();
  return std::move(settings).Value();
}

TEST(SettingsTest, TypedLookupsReadDottedKeys) {
  IoLogCapture log;
  const Settings settings = ParseOrFail(kDocument);
  EXPECT_EQ(settings.GetString("title").Value(), "Quendra");
  EXPECT_EQ(settings.GetString("gm.base_url").Value(), "https://gm.example.test/api");
  EXPECT_EQ(settings.GetInt("gm.game_id").Value(), 42);
  EXPECT_DOUBLE_EQ(settings.GetDouble("gm.timeout").Value(), 12.5);
  EXPECT_DOUBLE_EQ(settings.GetDouble("gm.retries").Value(), 3.0);  // integers are numbers
  EXPECT_TRUE(settings.GetBool("gm.verify").Value());
  EXPECT_EQ(settings.GetString("gm.ca.file").Value(), "ca.pem");
  EXPECT_EQ(settings.GetString("analytics.dev-key").Value(), "AF-dev-key-value");
  // Absent keys, including ones below a value that is not a table, give the default.
  EXPECT_EQ(settings.GetString("gm.missing", "fallback").Value(), "fallback");
  EXPECT_EQ(settings.GetInt("title.deeper", 9).Value(), 9);
  EXPECT_FALSE(settings.Has("gm.missing"));
  // Has answers for a table as well as for a single value.
  EXPECT_TRUE(settings.Has("gm.ca"));
}

// Once every part has read its settings, a key nobody asked for is a typo and is named.
TEST(SettingsTest, KeysNobodyReadAreNamedAsUnknown) {
  IoLogCapture log;
  const Settings settings = ParseOrFail("[gm]\ntracker_url = \"https://a.test\"\ntraker_url = \"https://b.test\"\n"
                                        "[gm.ca]\nfile = \"ca.pem\"\n");
  EXPECT_EQ(settings.GetString("gm.tracker_url").Value(), "https://a.test");
  auto unknown = settings.CheckEveryKeyRead();
  ASSERT_FALSE(unknown.Ok());
  // The names do not come in document order: gm.ca.file stands last in the text but first here.
  // Single values are named, not the tables that hold them.
  EXPECT_EQ(unknown.ErrorMessage(), "Settings 'test.toml': unknown keys 'gm.ca.file', 'gm.traker_url'");
  // Asking Has counts as reading the key, so the next check names only the misspelt one and its
  // message switches to the singular "key".
  EXPECT_TRUE(settings.Has("gm.ca.file"));
  EXPECT_EQ(settings.CheckEveryKeyRead().ErrorMessage(), "Settings 'test.toml': unknown key 'gm.traker_url'");
  EXPECT_EQ(settings.GetString("gm.traker_url").Value(), "https://b.test");
  EXPECT_TRUE(settings.CheckEveryKeyRead().Ok());
}

TEST(SettingsTest, WrongTypeIsAnErrorNamingKeyAndExpectedType) {
  IoLogCapture log;
  const Settings settings = ParseOrFail(kDocument);
  // The lookups return different result types, so a generic lambda reduces each to its message and
  // lets one table hold them all.
  auto message = [](const auto& result) { return result.ErrorMessage(); };
  // Conversion goes one way only: GetDouble accepts the integer 3, but GetInt refuses 12.5 instead
  // of cutting it to 12.
  const std::pair<std::string, std::string> cases[] = {
      {message(settings.GetInt("gm.base_url")), "'gm.base_url' must be an integer, found a string"},
      {message(settings.GetString("gm.game_id")), "'gm.game_id' must be a string, found an integer"},
      {message(settings.GetInt("gm.timeout")), "'gm.timeout' must be an integer, found a floating-point number"},
      {message(settings.GetBool("gm.retries")), "'gm.retries' must be a boolean, found an integer"},
      {message(settings.GetString("gm.ca")), "'gm.ca' must be a string, found a table"},
      {message(settings.GetDouble("title")), "'title' must be a number, found a string"},
  };
  for (const auto& [error, expected] : cases) {
    SCOPED_TRACE(expected);
    EXPECT_NE(error.find(expected), std::string::npos) << error;
    EXPECT_NE(error.find("test.toml"), std::string::npos) << error;
  }
}

TEST(SettingsTest, MalformedFileNamesFileLineAndColumn) {
  IoLogCapture log;
  struct Case {
    const char* text;
    const char* where;
  };
  const Case cases[] = {
      {"a = 1\nb = \n", "line 2, column"},
      {"a = 1\n[gm\nx = 1\n", "line 2, column"},
      {"a = 1\n\n\na = 2\n", "line 4, column"},
      {"s = \"unterminated\nt = 1\n", "line 1, column"},
      {"n = 12abc\n", "line 1, column"},
  };
  TempDir dir;
  const auto file = dir / "settings.toml";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFile(file, c.text);
    auto settings = Settings::Load(file);
    ASSERT_FALSE(settings.Ok());
    const std::string& error = settings.ErrorMessage();
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.where), std::string::npos) << error;
    // A failed load is reported twice, in the returned error and as a log line at Error level.
    EXPECT_TRUE(IoLogCapture::Contains(IoLogLevel::Error, {c.where}));
  }
}

TEST(SettingsTest, MissingFileIsEmptySettings) {
  TempDir dir;
  // An absent file is not an error, so a program can run on defaults alone. SourceFile still gives
  // the path that was asked for.
  auto settings = Settings::Load(dir / "absent.toml");
  ASSERT_TRUE(settings.Ok()) << settings.ErrorMessage();
  EXPECT_EQ(settings->GetString("gm.base_url", "default").Value(), "default");
  EXPECT_EQ(settings->SourceFile(), dir / "absent.toml");
}

TEST(SettingsTest, UnreadablePathIsAnError) {
  IoLogCapture log;
  TempDir dir;
  // The path exists but cannot be read as a file, which must not be mistaken for the harmless
  // missing file above.
  auto settings = Settings::Load(dir.Path());  // a folder
  ASSERT_FALSE(settings.Ok());
  EXPECT_NE(settings.ErrorMessage().find(dir.Path().string()), std::string::npos);
}

TEST(SettingsTest, EnvironmentNameMapping) {
  // The rule is a QUENDRA_ prefix, upper case, and an underscore for both dots and hyphens.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"gm.base_url", "QUENDRA_GM_BASE_URL"},
      {"analytics.dev-key", "QUENDRA_ANALYTICS_DEV_KEY"},
      {"title", "QUENDRA_TITLE"},
  };
  for (const auto& [key, name] : cases) {
    EXPECT_EQ(Settings::EnvironmentName(key), name);
  }
}

TEST(SettingsTest, EnvironmentOverridesTheFileAndIsParsedAsTheLookupType) {
  IoLogCapture log;
  const Settings settings = ParseOrFail(kDocument);
  ScopedEnv url("QUENDRA_GM_BASE_URL", "https://localhost:8443");
  ScopedEnv id("QUENDRA_GM_GAME_ID", "-7");
  ScopedEnv timeout("QUENDRA_GM_TIMEOUT", "0.25");
  // The upper-case spelling shows that booleans from the environment are not tied to TOML's
  // lower-case form.
  ScopedEnv verify("QUENDRA_GM_VERIFY", "FALSE");
  // This key is not in the document, so the variable alone must make both GetString and Has find
  // it.
  ScopedEnv only("QUENDRA_GM_NEW_KEY", "from-env");
  ScopedEnv empty("QUENDRA_TITLE", "");
  EXPECT_EQ(settings.GetString("gm.base_url").Value(), "https://localhost:8443");
  EXPECT_EQ(settings.GetInt("gm.game_id").Value(), -7);
  EXPECT_DOUBLE_EQ(settings.GetDouble("gm.timeout").Value(), 0.25);
  EXPECT_FALSE(settings.GetBool("gm.verify").Value());
  EXPECT_EQ(settings.GetString("gm.new_key").Value(), "from-env");
  EXPECT_TRUE(settings.Has("gm.new_key"));
  EXPECT_EQ(settings.GetString("title").Value(), "Quendra");  // empty counts as unset
}

TEST(SettingsTest, UnparsableEnvironmentValueIsAnErrorNamingTheVariable) {
  IoLogCapture log;
  Settings settings = ParseOrFail(kDocument);
  // One value has trailing characters after valid digits, the other exceeds the 64-bit integer
  // range. Neither may be shortened, clamped or replaced by the file's 42.
  const std::pair<const char*, const char*> bad[] = {{"QUENDRA_GM_GAME_ID", "12x"},
                                                     {"QUENDRA_GM_GAME_ID", "99999999999999999999"}};
  for (const auto& [name, value] : bad) {
    SCOPED_TRACE(value);
    ScopedEnv env(name, value);
    auto result = settings.GetInt("gm.game_id");
    ASSERT_FALSE(result.Ok());
    EXPECT_NE(result.ErrorMessage().find("QUENDRA_GM_GAME_ID"), std::string::npos);
    EXPECT_NE(result.ErrorMessage().find("'gm.game_id' must be an integer"), std::string::npos);
    EXPECT_NE(result.ErrorMessage().find(value), std::string::npos);
  }
  // From here on the same failure must leave the offending value out of its message, although the
  // loop above requires it to be quoted.
  settings.MarkSecret("gm.game_id");
  ScopedEnv env("QUENDRA_GM_GAME_ID", "hidden-value");
  auto result = settings.GetInt("gm.game_id");
  ASSERT_FALSE(result.Ok());
  EXPECT_EQ(result.ErrorMessage().find("hidden-value"), std::string::npos) << result.ErrorMessage();
}

TEST(SettingsTest, SecretValuesNeverAppearInDisplayOrErrors) {
  IoLogCapture log;
  Settings settings = ParseOrFail(kDocument);
  settings.MarkSecret("gm.secret_key");
  settings.MarkSecret("analytics");   // a whole table
  settings.MarkSecret("gm.env_only");  // set only in the environment
  ScopedEnv envOnly("QUENDRA_GM_ENV_ONLY", "env-secret-value");
  ScopedEnv url("QUENDRA_GM_BASE_URL", "https://override.test");

  EXPECT_TRUE(settings.IsSecret("analytics.dev-key"));
  // Marking a table covers the keys below it by whole name parts, so a key that merely starts with
  // the same letters stays visible.
  EXPECT_FALSE(settings.IsSecret("analyticsX"));
  // Reading a string as an integer fails on purpose, so that anything logged on the error path is
  // among the lines searched below.
  EXPECT_FALSE(settings.GetInt("gm.secret_key").Ok());

  const std::string shown = settings.ToDisplayString();
  for (const char* secret : {"s3cr3t-value", "AF-dev-key-value", "env-secret-value"}) {
    EXPECT_EQ(shown.find(secret), std::string::npos) << shown;
    for (const auto& line : IoLogCapture::Lines()) {
      EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
    }
  }
  EXPECT_NE(shown.find("gm.secret_key = <redacted>\n"), std::string::npos) << shown;
  // A secret table collapses to one line, which hides the names of its keys too.
  EXPECT_NE(shown.find("analytics = <redacted>\n"), std::string::npos) << shown;
  // No lookup asks for this key and the document lacks it, yet it is listed together with the
  // variable that supplies it.
  EXPECT_NE(shown.find("gm.env_only = <redacted> (from QUENDRA_GM_ENV_ONLY)\n"), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("gm.base_url = 'https://override.test' (from QUENDRA_GM_BASE_URL)\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("gm.game_id = 42\n"), std::string::npos) << shown;
  // Nested tables are flattened to dotted keys. Strings are quoted and numbers are not.
  EXPECT_NE(shown.find("gm.ca.file = 'ca.pem'\n"), std::string::npos) << shown;
}

}  // namespace
}  // namespace engine
