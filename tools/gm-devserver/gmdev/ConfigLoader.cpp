#include "gmdev/ConfigLoader.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <toml++/toml.h>

#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>

namespace gmdev {
namespace {

using Json = nlohmann::json;

// Turns a TOML value into JSON: tables become objects, arrays arrays, dates and
// times their TOML text.
Json ToJson(const toml::node& node) {
    if (const toml::table* table = node.as_table()) {
        // nlohmann's default object sorts its keys, so dump() writes them in alphabetical order,
        // not in the order of the file. For example, { b = [1, 2.5], a = true } becomes
        // {"a":true,"b":[1,2.5]}.
        Json object = Json::object();
        for (const auto& [key, value] : *table) {
            object[std::string(key.str())] = ToJson(value);
        }
        return object;
    }
    if (const toml::array* array = node.as_array()) {
        Json list = Json::array();
        for (const toml::node& value : *array) {
            list.push_back(ToJson(value));
        }
        return list;
    }
    if (const auto* text = node.as_string()) {
        return text->get();
    }
    if (const auto* integer = node.as_integer()) {
        return integer->get();
    }
    // TOML also allows inf and nan here; nlohmann writes both as null when the value is dumped.
    if (const auto* real = node.as_floating_point()) {
        return real->get();
    }
    if (const auto* boolean = node.as_boolean()) {
        return boolean->get();
    }
    // The remaining node types are dates, times and date-times. JSON has no such types, so visit()
    // streams the concrete value as text.
    std::ostringstream text;
    node.visit([&text](const auto& value) { text << value; });
    return text.str();
}

class Reader {
public:
    explicit Reader(std::string_view sourceName) : _source(sourceName) {}

    // Keeps the first message and ignores later ones, so a caller may add a general error after a
    // more exact one. The fixed false lets callers write "return Fail(...)".
    bool Fail(const std::string& where, const std::string& message) {
        if (_error.empty()) {
            _error = std::string(_source) + ": " + where + ": " + message;
        }
        return false;
    }

    // Makes a misspelt key an error instead of a silently ignored setting. The std::less<>
    // comparator lets find() take the key's string view without building a std::string.
    bool CheckKeys(const toml::table& table, const std::string& where, const std::set<std::string, std::less<>>& allowed) {
        for (const auto& [key, value] : table) {
            if (allowed.find(key.str()) == allowed.end()) {
                return Fail(where, "unknown key \"" + std::string(key.str()) + "\"");
            }
        }
        return true;
    }

    bool ReadInt(const toml::table& table, std::string_view key, const std::string& where, std::int64_t min,
                 std::int64_t max, std::int64_t& out) {
        const toml::node* node = table.get(key);
        if (node == nullptr) {
            return true;
        }
        const auto* value = node->as_integer();
        if (value == nullptr || value->get() < min || value->get() > max) {
            return Fail(where, fmt::format("\"{}\" must be an integer from {} to {}", key, min, max));
        }
        out = value->get();
        return true;
    }

    bool ReadString(const toml::table& table, std::string_view key, const std::string& where, std::string& out) {
        const toml::node* node = table.get(key);
        if (node == nullptr) {
            return true;
        }
        const auto* value = node->as_string();
        if (value == nullptr) {
            return Fail(where, fmt::format("\"{}\" must be a string", key));
        }
        out = value->get();
        return true;
    }

    // May leave the config partly filled when it fails; Parse() then drops the whole object.
    bool ReadServer(const toml::table& table, DevServerConfig& config) {
        const std::string where = "[server]";
        if (!CheckKeys(table, where, {"host", "port", "data_dir", "control_token", "hold_limit_ms", "log_requests"})) {
            return false;
        }
        // These three fields have other types in the config, so they are read through locals. The
        // locals start with the current values, which makes the assignments at the end harmless
        // for keys that are missing.
        std::int64_t port = config.port;
        std::int64_t holdLimit = config.holdLimit.count();
        std::string dataDir = config.dataDir.string();
        // The chain stops at the first failure. The hold limit may be at most 3,600,000 ms, which
        // is one hour.
        if (!ReadString(table, "host", where, config.host) || !ReadInt(table, "port", where, 0, 65535, port) ||
            !ReadString(table, "data_dir", where, dataDir) ||
            !ReadString(table, "control_token", where, config.controlToken) ||
            !ReadInt(table, "hold_limit_ms", where, 0, 3'600'000, holdLimit)) {
            return false;
        }
        if (const toml::node* node = table.get("log_requests")) {
            const auto* value = node->as_boolean();
            if (value == nullptr) {
                return Fail(where, "\"log_requests\" must be true or false");
            }
            config.logRequests = value->get();
        }
        // An empty token counts as not configured, and the server then makes a random one at
        // start. A token of 15 characters is refused, one of 16 accepted.
        if (!config.controlToken.empty() && config.controlToken.size() < 16) {
            return Fail(where, "\"control_token\" must have at least 16 characters");
        }
        config.port = static_cast<int>(port);
        config.holdLimit = std::chrono::milliseconds(holdLimit);
        config.dataDir = dataDir;
        return true;
    }

    bool ReadGame(const toml::table& table, std::size_t index, GameConfig& game) {
        // The index counts from 0 but the message from 1, so the first entry is reported as
        // "[[games]] #1".
        const std::string where = "[[games]] #" + std::to_string(index + 1);
        if (!CheckKeys(table, where, {"id", "secret_key", "game_settings", "settings", "ab_test", "quality_setting"})) {
            return false;
        }
        // ReadInt() and ReadString() accept missing keys, so the required ones have to be checked
        // first.
        if (table.get("id") == nullptr || table.get("secret_key") == nullptr) {
            return Fail(where, "\"id\" and \"secret_key\" are required");
        }
        if (!ReadInt(table, "id", where, 1, std::numeric_limits<std::int64_t>::max(), game.id) ||
            !ReadString(table, "secret_key", where, game.secretKey)) {
            return false;
        }
        if (game.secretKey.empty()) {
            return Fail(where, "\"secret_key\" must not be empty");
        }
        if (const toml::node* node = table.get("game_settings")) {
            if (!node->is_table()) {
                return Fail(where, "\"game_settings\" must be a table");
            }
            game.gameSettingsJson = ToJson(*node).dump();
        }
        if (const toml::node* node = table.get("settings")) {
            if (!node->is_table()) {
                return Fail(where, "\"settings\" must be a table");
            }
            game.remoteSettingsJson = ToJson(*node).dump();
        }
        if (const toml::node* node = table.get("quality_setting")) {
            if (!node->is_integer() && !node->is_string()) {
                return Fail(where, "\"quality_setting\" must be an integer (or a string, sent as it is)");
            }
            // The value is stored as JSON, so the integer 2 becomes 2 while the string "high"
            // keeps its quotes.
            game.qualitySettingJson = ToJson(*node).dump();
        }
        if (const toml::node* node = table.get("ab_test")) {
            return ReadAbTest(node, where + ".ab_test", game);
        }
        return true;
    }

    // Sets game.abTest only after all checks have passed, so a failure leaves the game without a
    // half-read test.
    bool ReadAbTest(const toml::node* node, const std::string& where, GameConfig& game) {
        const toml::table* table = node->as_table();
        if (table == nullptr) {
            return Fail(where, "must be a table with \"id\" and \"split\"");
        }
        if (!CheckKeys(*table, where, {"id", "split"})) {
            return false;
        }
        std::int64_t id = 0;
        // ReadInt() has already recorded its range message if the value was bad, and Fail() keeps
        // that one. The shorter text below therefore shows up only when "id" is missing.
        if (table->get("id") == nullptr || !ReadInt(*table, "id", where, std::numeric_limits<int>::min(),
                                                    std::numeric_limits<int>::max(), id)) {
            return Fail(where, "\"id\" must be an integer");
        }
        // get_as() gives null both for a missing key and for a value that is not an array, so one
        // check covers both.
        const toml::array* split = table->get_as<toml::array>("split");
        if (split == nullptr || split->empty()) {
            return Fail(where, "\"split\" must be a non-empty array of weights");
        }
        AbTestConfig test;
        test.id = static_cast<int>(id);
        bool anyPositive = false;
        for (const toml::node& weight : *split) {
            const auto* value = weight.as_integer();
            // The upper limit makes the cast to int below lossless.
            if (value == nullptr || value->get() < 0 || value->get() > std::numeric_limits<int>::max()) {
                return Fail(where, "\"split\" weights must be non-negative integers");
            }
            anyPositive = anyPositive || value->get() > 0;
            test.split.push_back(static_cast<int>(value->get()));
        }
        // Zero weights are allowed next to a positive one: [0, 3] passes, [0, 0] does not.
        if (!anyPositive) {
            return Fail(where, "\"split\" needs a positive weight");
        }
        game.abTest = std::move(test);
        return true;
    }

    // Both sections are optional here. Games are appended in file order, and reading stops at the
    // first bad entry.
    bool Read(const toml::table& root, DevServerConfig& config) {
        if (!CheckKeys(root, "top level", {"server", "games"})) {
            return false;
        }
        if (const toml::node* server = root.get("server")) {
            if (!server->is_table()) {
                return Fail("[server]", "must be a table");
            }
            if (!ReadServer(*server->as_table(), config)) {
                return false;
            }
        }
        if (const toml::node* games = root.get("games")) {
            const toml::array* list = games->as_array();
            if (list == nullptr || !list->is_array_of_tables()) {
                return Fail("games", "must be an array of tables ([[games]])");
            }
            std::size_t index = 0;
            for (const toml::node& entry : *list) {
                const toml::table* table = entry.as_table();
                GameConfig game;
                // A null table skips ReadGame(), so the error must still be set below; otherwise
                // ReadGame() has already recorded it.
                if (table == nullptr || !ReadGame(*table, index++, game)) {
                    return table == nullptr ? Fail("games", "must be an array of tables ([[games]])") : false;
                }
                config.games.push_back(std::move(game));
            }
        }
        return true;
    }

    [[nodiscard]] const std::string& Error() const { return _error; }

private:
    // Only a view: the name passed to the constructor must outlive the Reader.
    std::string_view _source;
    std::string _error;
};

} // namespace

// Syntax errors carry the position, as in "dev.toml:3:5: ...", while errors from the Reader name
// the section instead.
Result<DevServerConfig> ConfigLoader::Parse(std::string_view text, std::string_view sourceName) {
    toml::table root;
    try {
        root = toml::parse(text, sourceName);
    } catch (const toml::parse_error& error) {
        std::ostringstream message;
        message << sourceName << ":" << error.source().begin.line << ":" << error.source().begin.column << ": "
                << error.description();
        return Result<DevServerConfig>::Fail(message.str());
    }
    // Default-constructed, so a key missing from the file keeps the default of DevServerConfig.
    DevServerConfig config;
    Reader reader(sourceName);
    if (!reader.Read(root, config)) {
        return Result<DevServerConfig>::Fail(reader.Error());
    }
    return Result<DevServerConfig>::Ok(std::move(config));
}

Result<DevServerConfig> ConfigLoader::LoadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return Result<DevServerConfig>::Fail("cannot read " + path.string());
    }
    std::ostringstream text;
    // An empty file inserts nothing and gives empty text, which is a valid TOML document and
    // yields the defaults.
    text << file.rdbuf();
    return Parse(text.str(), path.string());
}

} // namespace gmdev
