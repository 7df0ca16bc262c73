// The dashboard's data sets against a database filled by the simulation with 1,000
// players and 100,000 progress records (about 125,000 requests over 28 days).
//
//   BM_Query/<set>     the data set read in-process: SQL and JSON, no network.
//   BM_Endpoint/<set>  GET /dashboard/api/<set> over HTTPS on loopback, as the page asks
//                      for it: a new connection and TLS set-up each time (the server
//                      answers one request per connection), the token in a header.
//
// Counters: median_ms and p90_ms over all iterations. The target is 50 ms per endpoint.
// Filling the database takes a while; set QUENDRA_DASHBOARD_BENCH_DATA to a folder to
// keep it between runs (it is filled only when it has no database yet).

#include "gmdev/DevServer.h"
#include "gmdev/Simulation.h"
#include "gmdev/detail/DashboardQueries.h"
#include "gmdev/detail/ServerClock.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// BM_Endpoint writes the same number out as text in its query string, so the two have to change
// together.
constexpr std::int64_t GameId = 1001;

// One database, read two ways: through the running server for BM_Endpoint and directly through
// DashboardQueries for BM_Query. The constructor works in a fixed order: choose the folder, fill
// it if needed, start the server on it, then open the queries on the same file.
class Environment {
public:
    // The static is built on the first call and kept until the process exits, so the slow fill
    // happens once even though the library may call a benchmark function several times. Both
    // benchmarks call this before their loop, which keeps the fill out of the measurements.
    static Environment& Get() {
        static Environment environment;
        return environment;
    }

    gmdev::DevServer& Server() { return *_server; }
    const gmdev::detail::DashboardQueries& Queries() { return *_queries; }

private:
    Environment() {
        const char* kept = std::getenv("QUENDRA_DASHBOARD_BENCH_DATA");
        // An unset and an empty variable are treated alike. The process id in the temporary name
        // keeps two runs at the same time from sharing a folder.
        _dataDir = kept != nullptr && *kept != '\0'
                       ? std::filesystem::path(kept)
                       : std::filesystem::temp_directory_path() / ("gm-devserver-bench-" + std::to_string(::getpid()));
        // Has to stay the exact opposite of the condition above: a folder named by the user is
        // never deleted.
        _removeAfterwards = kept == nullptr || *kept == '\0';
        // Only the presence of the file counts. With a kept folder, changed simulation options
        // therefore take effect only after the file is removed.
        if (!std::filesystem::exists(_dataDir / "gm-devserver.sqlite3")) {
            const auto started = Clock::now();
            const auto filled = gmdev::Simulate(_dataDir, gmdev::SimulationOptions{});
            if (!filled) {
                std::fprintf(stderr, "cannot fill the database: %s\n", filled.Error().c_str());
                std::abort();
            }
            std::fprintf(stderr, "filled %s: %d players, %d progress records, %d requests in %.1f s\n",
                         _dataDir.c_str(), filled.Value().players, filled.Value().progressRecords,
                         filled.Value().requests, std::chrono::duration<double>(Clock::now() - started).count());
        }
        gmdev::DevServerConfig config;
        config.dataDir = _dataDir;
        config.logRequests = false;
        gmdev::GameConfig game;
        game.id = GameId;
        game.secretKey = "bench-secret-key";
        config.games.push_back(game);
        _server = std::make_unique<gmdev::DevServer>(config);
        if (!_server->Start()) {
            std::fprintf(stderr, "the dev server did not start\n");
            std::abort();
        }
        auto queries = gmdev::detail::DashboardQueries::Open(_dataDir / "gm-devserver.sqlite3");
        if (!queries) {
            std::abort();
        }
        _queries = std::move(queries).Value();
    }

    ~Environment() {
        _server->Stop();
        if (_removeAfterwards) {
            // With an error_code, a failed removal is reported through the variable instead of a
            // thrown filesystem_error, which would end the process if it left a destructor.
            std::error_code ignored;
            std::filesystem::remove_all(_dataDir, ignored);
        }
    }

    std::filesystem::path _dataDir;
    bool _removeAfterwards = true;
    std::unique_ptr<gmdev::DevServer> _server;
    std::unique_ptr<gmdev::detail::DashboardQueries> _queries;
};

// Sorts the caller's samples in place and picks by index, without interpolation. With 200 samples
// the median is element 100 and p90 element 180; with a single sample both are element 0.
void ReportTimes(benchmark::State& state, std::vector<double>& milliseconds) {
    if (milliseconds.empty()) {
        return;
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["p90_ms"] = milliseconds[milliseconds.size() * 9 / 10];
}

void BM_Query(benchmark::State& state, const char* name) {
    const auto& queries = Environment::Get().Queries();
    std::vector<double> times;
    for (auto _ : state) {
        const auto started = Clock::now();
        auto answer = queries.Answer(name, GameId, gmdev::detail::ServerClock::SystemNowMs());
        // This span covers the Answer call and the clock reading passed to it. The library's own
        // time per iteration covers the whole loop body.
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        if (!answer) {
            state.SkipWithError(answer.Error().c_str());
            return;
        }
        benchmark::DoNotOptimize(answer);
    }
    ReportTimes(state, times);
}

void BM_Endpoint(benchmark::State& state, const char* name) {
    gmdev::DevServer& server = Environment::Get().Server();
    // "games" is asked for without a game; any other set gets one, so "daily" becomes
    // "/dashboard/api/daily?game=1001".
    const std::string path = std::string("/dashboard/api/") + name + (std::string(name) == "games" ? "" : "?game=1001");
    const httplib::Headers headers = {{"X-Control-Token", server.ControlToken()}};
    std::vector<double> times;
    for (auto _ : state) {
        // The client is made inside the loop so that no connection carries over. It connects only
        // when Get is called, which puts the TCP connect and TLS set-up inside the timed span.
        httplib::SSLClient client("127.0.0.1", server.Port());
        client.set_ca_cert_path(server.CaFile().c_str());
        client.enable_server_certificate_verification(true);
        const auto started = Clock::now();
        const httplib::Result result = client.Get(path.c_str(), headers);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        // An empty result means no response arrived, so it is tested before the status is read
        // through it.
        if (!result || result->status != 200) {
            state.SkipWithError("the endpoint did not answer 200");
            return;
        }
        state.counters["bytes"] = static_cast<double>(result->body.size());
    }
    ReportTimes(state, times);
}

// The tag labels the benchmark and the name is what gets requested: BM_Query/win_rate asks for
// "win-rate". The last line has no semicolon because each use supplies it.
#define DASHBOARD_SET(tag, name)                                                                                       \
    BENCHMARK_CAPTURE(BM_Query, tag, name)->Unit(benchmark::kMillisecond)->MinTime(0.5);                               \
    BENCHMARK_CAPTURE(BM_Endpoint, tag, name)->Unit(benchmark::kMillisecond)->MinTime(0.5)

DASHBOARD_SET(funnel, "funnel");
DASHBOARD_SET(win_rate, "win-rate");
DASHBOARD_SET(play_time, "play-time");
DASHBOARD_SET(daily, "daily");
DASHBOARD_SET(retention, "retention");
DASHBOARD_SET(quality, "quality");
DASHBOARD_SET(ab_groups, "ab-groups");
DASHBOARD_SET(funnel_by_group, "funnel-by-group");
DASHBOARD_SET(attribution, "attribution");
BENCHMARK_CAPTURE(BM_Endpoint, games, "games")->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace
