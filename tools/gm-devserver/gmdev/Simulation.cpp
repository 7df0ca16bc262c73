/*
 * Fills a server database with invented play data by building requests in memory and committing
 * them straight to the store, with no HTTP involved. Simulate checks the options, opens the store
 * and has a Simulator create the players; their store ids, groups and progress budgets must exist
 * before Play can turn each player into a timed list of events. The events of all players are then
 * merged by time and committed one by one. A single seeded random engine feeds every draw, so
 * adding, removing or reordering a draw shifts the ones after it.
 */
#include "gmdev/Simulation.h"

#include "gmdev/Endpoints.h"
#include "gmdev/detail/AbTestSplitter.h"
#include "gmdev/detail/RequestEffects.h"
#include "gmdev/detail/ServerClock.h"
#include "gmdev/detail/Store.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace gmdev {
namespace {

constexpr std::int64_t SecondMs = 1000;
constexpr std::int64_t HourMs = 3600 * SecondMs;
// The 64-bit type matters: 30 days are 2,592,000,000 ms, more than a 32-bit int holds, and days *
// DayMs is computed in this type.
constexpr std::int64_t DayMs = 24 * HourMs;

/// One request of one player, before it is stored.
struct Event {
    ReceivedRequest request;
    // What the request changes in the stored data. It repeats values from the form text in
    // `request`, so both must be built from the same numbers.
    detail::RequestEffects effects;
};

struct Player {
    std::int64_t id = 0;
    std::int64_t createdMs = 0;
    int firstDay = 0;
    int group = 0;
    double engagement = 1.0;
    // Exact number of progress records Play emits for this player, "GameStart" included.
    int progressBudget = 0;
};

/// Attribution sources and their weights; "Organic" arrives as af_status.
constexpr std::array<std::pair<const char*, int>, 6> Sources = {{
    {"Organic", 40},
    {"googleadwords_int", 20},
    {"Facebook Ads", 15},
    {"unityads_int", 10},
    {"applovin_int", 10},
    {"tiktokglobal_int", 5},
}};
/// Final quality settings 1..10 and their weights.
constexpr std::array<int, 10> QualityWeights = {1, 1, 3, 5, 8, 10, 12, 15, 15, 30};

// Call CreatePlayers once, then Play for the returned players in a fixed order, because each call
// moves the shared random engine on. The options are held by reference and must outlive the
// simulator.
class Simulator {
public:
    Simulator(const SimulationOptions& options, std::int64_t endMs)
        : _options(options), _random(options.seed), _startMs(endMs - options.days * DayMs) {}

    /// Creates the players in the order of their first handshake.
    Result<std::vector<Player>> CreatePlayers(detail::Store& store) {
        std::vector<Player> players(static_cast<std::size_t>(_options.players));
        std::lognormal_distribution<double> engagement(0.0, 0.8);
        std::uniform_int_distribution<int> firstDay(0, _options.days - 1);
        // Leaves the last 6 hours of the day free: the first day can hold three sessions 2 hours
        // apart, so a first handshake at hour 18 puts the last start at hour 22, still in that
        // day.
        std::uniform_int_distribution<std::int64_t> timeOfDay(0, DayMs - 6 * HourMs);
        for (Player& player : players) {
            player.firstDay = firstDay(_random);
            player.createdMs = _startMs + player.firstDay * DayMs + timeOfDay(_random);
            player.engagement = engagement(_random);
        }
        // Sorting comes before the store calls so that device numbers, and the order in which ids
        // are requested, follow the first handshakes.
        std::sort(players.begin(), players.end(),
                  [](const Player& a, const Player& b) { return a.createdMs < b.createdMs; });
        for (std::size_t i = 0; i < players.size(); ++i) {
            Player& player = players[i];
            const std::string device = fmt::format("sim-{}-{}", _options.seed, i);
            auto id = store.FindOrCreatePlayer(_options.gameId, device, player.createdMs);
            if (!id) {
                return Result<std::vector<Player>>::Fail(id.Error());
            }
            player.id = id.Value();
            player.group =
                _options.abTest ? detail::AbTestSplitter::GroupFor(_options.gameId, player.id, *_options.abTest) : 0;
        }
        ShareProgress(players);
        return Result<std::vector<Player>>::Ok(std::move(players));
    }

    /// Appends every request of `player` to `events`.
    void Play(const Player& player, std::vector<Event>& events) {
        // Days the player comes back on: likely soon after the first day, less so later,
        // more often for keen players.
        std::vector<int> activeDays = {player.firstDay};
        for (int day = player.firstDay + 1; day < _options.days; ++day) {
            const double after = day - player.firstDay;
            // One day after the first, with engagement 1.0, the base is 0.42 * exp(-1/9) + 0.06 =
            // 0.436, and the factor 1.5 makes it 0.654. The 0.06 keeps a small chance of a return
            // alive long after the first day.
            const double chance =
                std::min(0.95, (0.42 * std::exp(-after / 9.0) + 0.06) * std::min(1.8, 0.5 + player.engagement));
            if (Chance(chance)) {
                activeDays.push_back(day);
            }
        }
        std::vector<std::int64_t> sessionStarts;
        std::uniform_int_distribution<int> extraSessions(0, 2);
        std::uniform_int_distribution<std::int64_t> hour(8, 21);
        for (const int day : activeDays) {
            const int sessions = 1 + extraSessions(_random);
            for (int s = 0; s < sessions; ++s) {
                // The first day starts with the first handshake; later sessions that day follow it.
                const std::int64_t dayStart = _startMs + day * DayMs;
                // Later days draw an hour from 8 to 21 for each session, so their sessions can
                // come out in any order; the s * 20 minutes keeps two that drew the same hour
                // apart.
                sessionStarts.push_back(day == player.firstDay
                                            ? player.createdMs + s * 2 * HourMs
                                            : dayStart + hour(_random) * HourMs + s * 20 * 60 * SecondMs);
            }
        }
        // Puts the first handshake at index 0, which the s == 0 steps below rely on, and lets the
        // level rise in time order.
        std::sort(sessionStarts.begin(), sessionStarts.end());
        // The level records (all but "GameStart") spread over the sessions, the first one
        // getting at least one.
        std::vector<int> attempts(sessionStarts.size(), 0);
        if (attempts.empty()) {
            return;
        }
        attempts.front() = 1;
        std::uniform_int_distribution<std::size_t> anySession(0, sessionStarts.size() - 1);
        // Two records of the budget are already placed, "GameStart" and the attempt set above, so
        // the loop adds budget - 2. With a budget of 5 it runs for i = 1, 2, 3.
        for (int i = 1; i < player.progressBudget - 1; ++i) {
            ++attempts[anySession(_random)];
        }

        int level = 1;
        for (std::size_t s = 0; s < sessionStarts.size(); ++s) {
            std::int64_t now = sessionStarts[s];
            const std::int64_t start = now;
            events.push_back(Request(player, Endpoints::Initialize, now, {{"deviceId", "sim"}}));
            events.back().effects.assignment =
                _options.abTest ? std::optional(std::pair{_options.abTest->id, player.group}) : std::nullopt;
            if (s == 0) {
                const int toFirstLevel = Between(4, 40);
                now += toFirstLevel * SecondMs;
                events.push_back(
                    Progress(player, now, {0, _options.gameId, player.id, "GameStart", 1, toFirstLevel, 1}));
                // Sent 2 seconds on without moving `now`; the next attempt arrives at least 6
                // seconds on (3 played plus a 3 second pause), so this still sorts before it.
                events.push_back(Attribution(player, now + 2 * SecondMs));
            }
            for (int a = 0; a < attempts[s]; ++a) {
                const ProgressRecord record = Attempt(player, level);
                now += (record.stepDuration + Between(3, 12)) * SecondMs;
                if (record.status == 1) {
                    ++level;
                }
                events.push_back(Progress(player, now, record));
            }
            if (s == 0) {
                events.push_back(Performance(player, now + SecondMs));
            }
            // At least 10 seconds, so the session report sorts after the performance report, which
            // is stamped 1 second after the last attempt.
            now += Between(10, 90) * SecondMs;
            const std::int64_t seconds = (now - start) / SecondMs;
            const std::string key = fmt::format("{}_{}", player.id, now / SecondMs);
            nlohmann::json entry = {{"k", key}, {"d", seconds}, {"i", "{}"}};
            Event session = Request(player, Endpoints::UpdateSessionData, now,
                                    {{"sessionData", nlohmann::json{{"impressionDataList", {entry}}}.dump()}});
            session.effects.sessionData.push_back(
                {0, _options.gameId, player.id, key, static_cast<int>(seconds), "{}", false});
            events.push_back(std::move(session));
        }
    }

private:
    /// Shares the progress records out: two per player at least ("GameStart" and the
    /// first level), the rest in proportion to how keen each player is.
    void ShareProgress(std::vector<Player>& players) const {
        double total = 0.0;
        for (const Player& player : players) {
            total += player.engagement;
        }
        // Not negative, because Simulate rejects fewer than two records per player. For 9 records
        // and two players of engagement 1 and 3, spare is 5, the floors give 1 and 3, and the last
        // loop hands the one left over to the first player: budgets 4 and 5, again 9 in total.
        const int spare = _options.progressRecords - 2 * _options.players;
        int given = 0;
        for (Player& player : players) {
            const int share = static_cast<int>(std::floor(spare * player.engagement / total));
            player.progressBudget = 2 + share;
            given += share;
        }
        for (std::size_t i = 0; given < spare; i = (i + 1) % players.size(), ++given) {
            ++players[i].progressBudget;
        }
    }

    bool Chance(double probability) { return std::bernoulli_distribution(probability)(_random); }

    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(_random); }

    /// One recorded attempt at `level`: harder levels are lost more often and take
    /// longer; every tenth level is a hard one; group 2 plays an easier variant.
    ProgressRecord Attempt(const Player& player, int level) {
        // Level 1 gives 0.93 and level 10 gives 0.93 - 0.099 - 0.18 = 0.651, or 0.691 in group 2.
        double winChance = 0.93 - 0.011 * (level - 1) + (player.group == 2 ? 0.04 : 0.0);
        if (level % 10 == 0) {
            winChance -= 0.18;
        }
        winChance = std::clamp(winChance, 0.25, 0.97);
        const bool won = Chance(winChance);
        const double typical = 22.0 + 1.2 * level;
        std::lognormal_distribution<double> spread(0.0, 0.35);
        // Draws a fresh spread on each call, so a merged second attempt gets a time of its own. A
        // lost try takes 0.7 of the usual time: at level 10 typically about 24 seconds instead of
        // 34.
        const auto seconds = [&] {
            return std::max(3, static_cast<int>(std::lround(typical * spread(_random) * (won ? 1.0 : 0.7))));
        };
        ProgressRecord record{0, _options.gameId, player.id, fmt::format("L{:03}", level), 1, seconds(), won ? 1 : 0};
        // Now and then two lost attempts were finished before a send, so they arrive as one record.
        if (!won && Chance(0.05)) {
            record.stepCount = 2;
            record.stepDuration += seconds();
        }
        return record;
    }

    Event Request(const Player& player, std::string_view endpoint, std::int64_t atMs,
                  std::vector<FormField> extra) const {
        Event event;
        ReceivedRequest& request = event.request;
        request.endpoint = std::string(endpoint);
        request.fields = {{"clientApiVersion", "1.2"},
                          {"secretKey", std::string(RedactedValue)},
                          {"gameId", std::to_string(_options.gameId)}};
        // A handshake asks for the player id instead of sending it, so the form leaves it out,
        // while the record below still holds the assigned id.
        if (endpoint != Endpoints::Initialize) {
            request.fields.push_back({"playerId", std::to_string(player.id)});
        }
        request.fields.insert(request.fields.end(), extra.begin(), extra.end());
        request.gameId = _options.gameId;
        request.playerId = player.id;
        request.authenticated = true;
        request.httpStatus = 200;
        request.returnCode = 0;
        request.contentType = "application/x-www-form-urlencoded";
        request.receivedAtMs = atMs;
        return event;
    }

    Event Progress(const Player& player, std::int64_t atMs, const ProgressRecord& record) const {
        // The ordered type keeps the members in the order written here; plain nlohmann::json would
        // sort them by name.
        const nlohmann::ordered_json progress =
            nlohmann::ordered_json::array({nlohmann::ordered_json{{"stepName", record.stepName},
                                                                  {"stepCount", record.stepCount},
                                                                  {"stepDuration", record.stepDuration},
                                                                  {"status", record.status}}});
        Event event = Request(player, Endpoints::UpdatePlayerProgress, atMs, {{"progress", progress.dump()}});
        event.effects.progress.push_back(record);
        return event;
    }

    Event Attribution(const Player& player, std::int64_t atMs) {
        std::vector<int> weights;
        for (const auto& source : Sources) {
            weights.push_back(source.second);
        }
        // The weights add up to 100, so they read as percentages: about 40 of 100 players come out
        // as "Organic".
        const auto& [source, weight] =
            Sources[std::discrete_distribution<std::size_t>(weights.begin(), weights.end())(_random)];
        const nlohmann::json data =
            std::string_view(source) == "Organic"
                ? nlohmann::json{{"af_status", "Organic"}}
                : nlohmann::json{{"af_status", "Non-organic"}, {"media_source", source}, {"campaign", "launch"}};
        return Request(player, Endpoints::UpdatePlayerAppsFlyerAttributes, atMs, {{"conversionData", data.dump()}});
    }

    Event Performance(const Player& player, std::int64_t atMs) {
        // The distribution yields an index from 0 to 9, hence the 1 added; setting 10 has a weight
        // of 30 out of 100.
        const int setting = 1 + static_cast<int>(std::discrete_distribution<int>(QualityWeights.begin(),
                                                                                 QualityWeights.end())(_random));
        std::normal_distribution<double> initial(24.0 + 3.0 * setting, 5.0);
        const int initialFps = std::clamp(static_cast<int>(initial(_random)), 8, 60);
        const int finalFps = std::clamp(initialFps + Between(4, 18), 10, 60);
        return Request(player, Endpoints::Performance, atMs,
                       {{"deviceModel", "Simulated Phone"},
                        {"deviceOs", "Android 14"},
                        {"qualitySetting", std::to_string(setting)},
                        {"initialFps", std::to_string(initialFps)},
                        {"finalFps", std::to_string(finalFps)}});
    }

    const SimulationOptions& _options;
    std::mt19937_64 _random;
    std::int64_t _startMs;
};

} // namespace

Result<SimulationSummary> Simulate(const std::filesystem::path& dataDir, const SimulationOptions& options) {
    if (options.players < 1 || options.days < 1 || options.gameId == 0) {
        return Result<SimulationSummary>::Fail("the simulation needs a game id, at least one player and one day");
    }
    if (options.progressRecords < 2 * options.players) {
        return Result<SimulationSummary>::Fail("the simulation needs at least two progress records per player");
    }
    std::error_code error;
    // A folder made here is opened to its owner only; one that already exists keeps its
    // permissions.
    if (!std::filesystem::exists(dataDir, error)) {
        if (!std::filesystem::create_directories(dataDir, error) || error) {
            return Result<SimulationSummary>::Fail("cannot create the data folder " + dataDir.string());
        }
        ::chmod(dataDir.c_str(), S_IRWXU);
    }
    auto store = detail::Store::Open(dataDir / "gm-devserver.sqlite3");
    if (!store) {
        return Result<SimulationSummary>::Fail(store.Error());
    }
    // An endMs of 0 ends the span at the current time, so two such runs with the same seed still
    // differ in their timestamps.
    Simulator simulator(options, options.endMs != 0 ? options.endMs : detail::ServerClock::SystemNowMs());
    auto players = simulator.CreatePlayers(*store.Value());
    if (!players) {
        return Result<SimulationSummary>::Fail(players.Error());
    }
    // Play appends one player after another, so the list is not in time order until the sort
    // below, which is stable and keeps the order of appending for equal times.
    std::vector<Event> events;
    for (const Player& player : players.Value()) {
        simulator.Play(player, events);
    }
    // Stored in arrival order, as a real server would have seen them.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.request.receivedAtMs < b.request.receivedAtMs; });
    SimulationSummary summary;
    summary.players = options.players;
    // Stops at the first failed commit; the requests committed before it are not undone here.
    for (const Event& event : events) {
        if (auto stored = store.Value()->Commit(event.request, event.effects); !stored) {
            return Result<SimulationSummary>::Fail("cannot store a simulated request: " + stored.Error());
        }
        summary.progressRecords += static_cast<int>(event.effects.progress.size());
        ++summary.requests;
    }
    return Result<SimulationSummary>::Ok(summary);
}

} // namespace gmdev
