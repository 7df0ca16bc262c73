// gm-devserver-simulate: fills a dev server data folder with simulated players.

#include "gmdev/ConfigLoader.h"
#include "gmdev/Simulation.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view Usage =
    "usage: gm-devserver-simulate [--config FILE] [--data DIR] [--players N] [--progress N]\n"
    "                             [--days N] [--seed N] [--game ID] [--help]\n"
    "\n"
    "Stores what simulated players would have sent to the dev server over the last days:\n"
    "handshakes with A/B groups, level progress, sessions, performance reports and\n"
    "attribution. Start the server on the same data folder and open /dashboard.\n"
    "  --config FILE  dev server configuration: its data folder, first game and A/B test\n"
    "  --data DIR     data folder (overrides the config; default gm-devserver-data)\n"
    "  --players N    players to create (default 1000)\n"
    "  --progress N   progress records to store (default 100000)\n"
    "  --days N       length of the simulated period ending now (default 28)\n"
    "  --seed N       seed of the random source (default 1)\n"
    "  --game ID      game id (overrides the config; default 1001)\n"
    "  --help         show this text\n";

template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

int main(int argc, char** argv) {
    gmdev::SimulationOptions options;
    std::optional<std::string> configFile;
    std::optional<std::string> dataDir;
    std::optional<std::int64_t> gameId;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const std::optional<std::string_view> value =
            i + 1 < argc ? std::optional<std::string_view>(argv[i + 1]) : std::nullopt;
        bool ok = true;
        if (argument == "--help" || argument == "-h") {
            std::fputs(Usage.data(), stdout);
            return 0;
        } else if (argument == "--config" && value) {
            configFile = std::string(*value);
        } else if (argument == "--data" && value) {
            dataDir = std::string(*value);
        } else if (argument == "--players" && value) {
            const auto number = ParseNumber<int>(*value);
            ok = number && *number > 0;
            options.players = number.value_or(0);
        } else if (argument == "--progress" && value) {
            const auto number = ParseNumber<int>(*value);
            ok = number && *number > 0;
            options.progressRecords = number.value_or(0);
        } else if (argument == "--days" && value) {
            const auto number = ParseNumber<int>(*value);
            ok = number && *number > 0 && *number <= 3650;
            options.days = number.value_or(0);
        } else if (argument == "--seed" && value) {
            const auto number = ParseNumber<std::uint64_t>(*value);
            ok = number.has_value();
            options.seed = number.value_or(0);
        } else if (argument == "--game" && value) {
            gameId = ParseNumber<std::int64_t>(*value);
            ok = gameId && *gameId != 0;
        } else {
            std::fprintf(stderr, "gm-devserver-simulate: unknown or incomplete argument '%s'\n%s", argv[i],
                         Usage.data());
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "gm-devserver-simulate: %s needs a positive number, not '%.*s'\n", argv[i],
                         static_cast<int>(value->size()), value->data());
            return 2;
        }
        ++i;
    }

    std::filesystem::path folder = "gm-devserver-data";
    if (configFile) {
        auto config = gmdev::ConfigLoader::LoadFile(*configFile);
        if (!config) {
            std::fprintf(stderr, "gm-devserver-simulate: %s\n", config.Error().c_str());
            return 1;
        }
        if (!config.Value().dataDir.empty()) {
            folder = config.Value().dataDir;
        }
        if (!config.Value().games.empty()) {
            options.gameId = config.Value().games.front().id;
            options.abTest = config.Value().games.front().abTest;
        }
    }
    if (dataDir) {
        folder = *dataDir;
    }
    if (gameId) {
        options.gameId = *gameId;
    }
    const auto summary = gmdev::Simulate(folder, options);
    if (!summary) {
        std::fprintf(stderr, "gm-devserver-simulate: %s\n", summary.Error().c_str());
        return 1;
    }
    std::printf("gm-devserver-simulate: stored %d players, %d progress records in %d requests in %s\n",
                summary.Value().players, summary.Value().progressRecords, summary.Value().requests,
                (folder / "gm-devserver.sqlite3").c_str());
    return 0;
}
