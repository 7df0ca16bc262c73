/*
 * Checks how TOML text becomes a DevServerConfig, through Parse for inline text and LoadFile for a
 * path. Both return a Result, so HasValue is looked at before Value is read. A game's settings
 * tables arrive as JSON text, which is parsed again where key order should not matter. The failing
 * cases search the error for a fragment and do not fix its full wording.
 */
#include "gmdev/ConfigLoader.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace gmdev::test {
namespace {

using Json = nlohmann::json;

TEST(ConfigLoaderTest, ReadsTheShippedSample) {
    // Tests run from the repository root.
    const Result<DevServerConfig> config = ConfigLoader::LoadFile("tools/gm-devserver/devserver.toml");
    ASSERT_TRUE(config.HasValue()) << config.Error();
    EXPECT_EQ(config.Value().host, "127.0.0.1");
    ASSERT_EQ(config.Value().games.size(), 1U);
    const GameConfig& game = config.Value().games[0];
    // Id and key are checked for presence alone, so the sample can change their values without
    // breaking this test.
    EXPECT_NE(game.id, 0);
    EXPECT_FALSE(game.secretKey.empty());
    const Json settings = Json::parse(game.gameSettingsJson);
    EXPECT_TRUE(settings.at("trackProgress").is_boolean());
    ASSERT_TRUE(game.remoteSettingsJson.has_value());
    EXPECT_TRUE(Json::parse(*game.remoteSettingsJson).is_object());
}

TEST(ConfigLoaderTest, ReadsEveryKey) {
    // The first game sets the optional keys and the second leaves out the A/B test and both
    // settings tables, so one parse covers conversions and defaults.
    const Result<DevServerConfig> config = ConfigLoader::Parse(R"(
[server]
host = "127.0.0.1"
port = 0
data_dir = "some/dir"
control_token = "0123456789abcdef0123"
hold_limit_ms = 1500
log_requests = false

[[games]]
id = 7
secret_key = "seven"
quality_setting = "abc"
[games.ab_test]
id = 12
split = [10, 0, 90]
[games.game_settings]
trackProgress = true
minClientVersion = 1.5
[games.settings]
speed = 2
name = "fast"
nested = { list = [1, 2] }

[[games]]
id = 8
secret_key = "eight"
quality_setting = 3
)",
                                                               "inline");
    ASSERT_TRUE(config.HasValue()) << config.Error();
    const DevServerConfig& value = config.Value();
    EXPECT_EQ(value.port, 0);
    EXPECT_EQ(value.dataDir, "some/dir");
    EXPECT_EQ(value.controlToken, "0123456789abcdef0123");
    EXPECT_EQ(value.holdLimit, std::chrono::milliseconds(1500));
    EXPECT_FALSE(value.logRequests);
    ASSERT_EQ(value.games.size(), 2U);
    EXPECT_EQ(value.games[0].id, 7);
    // The quality setting is kept as JSON text: the string abc keeps its quotes, while the integer
    // 3 of the second game is stored as a bare digit.
    EXPECT_EQ(value.games[0].qualitySettingJson, R"("abc")");
    ASSERT_TRUE(value.games[0].abTest.has_value());
    EXPECT_EQ(value.games[0].abTest->id, 12);
    // A zero weight inside a split is kept; a split with nothing but zeros is refused in
    // ReportsMistakes.
    EXPECT_EQ(value.games[0].abTest->split, (std::vector<int>{10, 0, 90}));
    EXPECT_EQ(Json::parse(value.games[0].gameSettingsJson), Json::parse(R"({"trackProgress":true,"minClientVersion":1.5})"));
    EXPECT_EQ(Json::parse(*value.games[0].remoteSettingsJson),
              Json::parse(R"({"speed":2,"name":"fast","nested":{"list":[1,2]}})"));
    EXPECT_EQ(value.games[1].qualitySettingJson, "3");
    EXPECT_FALSE(value.games[1].abTest.has_value());
    // Missing tables become empty JSON objects. The remote settings are optional in the config,
    // yet they hold a value here.
    EXPECT_EQ(value.games[1].gameSettingsJson, "{}");
    EXPECT_EQ(value.games[1].remoteSettingsJson, "{}");
}

TEST(ConfigLoaderTest, ReportsMistakes) {
    struct Case {
        const char* name;
        const char* text;
        const char* mention;
    };
    // The first text is not valid TOML, so its error must carry "inline:", the source name given
    // to Parse. The other errors must name the key at fault.
    const std::vector<Case> cases = {
        {"not TOML", "[server\nport = 1", "inline:"},
        {"unknown top-level key", "colour = 1", "colour"},
        {"unknown server key", "[server]\nprot = 1", "prot"},
        {"port out of range", "[server]\nport = 70000", "port"},
        {"short control token", "[server]\ncontrol_token = \"short\"", "control_token"},
        {"game without key", "[[games]]\nid = 1", "secret_key"},
        {"game id zero", "[[games]]\nid = 0\nsecret_key = \"k\"", "id"},
        {"settings not a table", "[[games]]\nid = 1\nsecret_key = \"k\"\nsettings = 3", "settings"},
        {"split not numbers", "[[games]]\nid = 1\nsecret_key = \"k\"\n[games.ab_test]\nid = 1\nsplit = [\"a\"]", "split"},
        {"split all zero", "[[games]]\nid = 1\nsecret_key = \"k\"\n[games.ab_test]\nid = 1\nsplit = [0]", "split"},
        {"quality as float", "[[games]]\nid = 1\nsecret_key = \"k\"\nquality_setting = 1.5", "quality_setting"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Result<DevServerConfig> config = ConfigLoader::Parse(test.text, "inline");
        ASSERT_FALSE(config.HasValue());
        EXPECT_NE(config.Error().find(test.mention), std::string::npos) << config.Error();
    }
    // A missing file comes back as a failed Result, not as an exception.
    EXPECT_FALSE(ConfigLoader::LoadFile("no/such/file.toml").HasValue());
}

} // namespace
} // namespace gmdev::test
