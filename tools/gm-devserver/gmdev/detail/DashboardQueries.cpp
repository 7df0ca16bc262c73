/*
 * Turns one game's stored rows into the JSON data sets of the dashboard. Answer() takes the mutex,
 * opens a transaction, picks a query method by name and adds the game id to a successful result.
 * The query methods run their SQL through ForEachRow(), gather the rows in local containers, then
 * sort and shape them. They take no lock themselves and rely on Answer() for it, while Games()
 * locks on its own. When a query fails, its partial rows are dropped and the database's last error
 * is returned.
 */
#include "gmdev/detail/DashboardQueries.h"

#include "gmdev/Endpoints.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace gmdev::detail {
namespace {

using Json = nlohmann::ordered_json;

// The SQL in Retention() spells out the same number, and both must agree for its day numbers to
// match the cut-off computed in C++.
constexpr std::int64_t DayMs = 86'400'000;

// The steps that can be level steps ("L" + digits); LevelOf() picks them out.
constexpr std::string_view LevelStepRange = "step_name >= 'L' AND step_name < 'M'";

// Accepts the text only if all of it is one number: "12a", " 12", "+12" and values too large for
// int give none, while a leading minus is read.
std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

/// The level number of a level step ("L007" -> 7), none for any other step.
std::optional<int> LevelOf(std::string_view step) {
    // A lone "L" ends here. A word such as "Lobby" passes both this test and the SQL range, and is
    // dropped by ParseInt().
    if (step.size() < 2 || step[0] != 'L') {
        return std::nullopt;
    }
    return ParseInt(step.substr(1));
}

/// Orders level steps by their number (L999 before L1000), then by name.
bool LevelOrder(const std::string& a, const std::string& b) {
    const int levelA = LevelOf(a).value_or(0);
    const int levelB = LevelOf(b).value_or(0);
    // The name breaks ties, because "L007" and "L07" are both level 7; without it their order
    // after std::sort would be unspecified. Steps without a number would count as 0, but callers
    // filter those out first.
    return levelA != levelB ? levelA < levelB : a < b;
}

/// A share rounded to four decimals (0 when nothing was counted).
double Rate(std::int64_t part, std::int64_t whole) {
    if (whole <= 0) {
        return 0.0;
    }
    // Scaling by 10000 before rounding keeps four decimals: 1 of 3 gives 3333.33, rounded to 3333,
    // hence 0.3333.
    return std::round(static_cast<double>(part) * 10000.0 / static_cast<double>(whole)) / 10000.0;
}

double RoundTo2(double value) {
    return std::round(value * 100.0) / 100.0;
}

/// "YYYY-MM-DD" of a day number since 1970-01-01 (UTC).
std::string DayLabel(std::int64_t day) {
    // Day 0 is 1970-01-01 and day 19723 is 2024-01-01. The padding gives every month and day two
    // digits.
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{day}}};
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                       static_cast<unsigned>(date.day()));
}

/// Runs `statement` (parameter 1 = the game id) and hands every row to `row`.
bool ForEachRow(Statement& statement, std::int64_t gameId, const std::function<void(const Statement&)>& row) {
    // A statement that could not be prepared is reported like a failed step, so callers need only
    // one check before they read LastError().
    if (!statement.IsValid()) {
        return false;
    }
    statement.Bind(1, gameId);
    for (;;) {
        switch (statement.Step()) {
        case Statement::StepResult::Row:
            row(statement);
            break;
        case Statement::StepResult::Done:
            return true;
        // Rows handed out before the error are already in the caller's containers, so a caller
        // must discard them when this returns false.
        case Statement::StepResult::Error:
            return false;
        }
    }
}

/// The attribution source the service answers for a conversion-data JSON text: its
/// "media_source", "Organic" for an organic install, else none.
std::optional<std::string> SourceOf(std::string_view conversionData) {
    // Malformed text parses to a discarded value, which is not an object and so yields no source.
    const Json data = Json::parse(conversionData, nullptr, false);
    if (!data.is_object()) {
        return std::nullopt;
    }
    // A "media_source" string wins over "af_status". If it is missing or not a string, the organic
    // check below still gets its turn, so {"af_status": "Organic"} gives "Organic".
    if (const auto it = data.find("media_source"); it != data.end() && it->is_string()) {
        return it->get<std::string>();
    }
    if (const auto it = data.find("af_status"); it != data.end() && it->is_string() && *it == "Organic") {
        return "Organic";
    }
    return std::nullopt;
}

} // namespace

DashboardQueries::DashboardQueries(std::unique_ptr<Database> db) : _db(std::move(db)) {}

Result<std::unique_ptr<DashboardQueries>> DashboardQueries::Open(const std::filesystem::path& file) {
    auto db = Database::Open(file);
    if (!db) {
        return Result<std::unique_ptr<DashboardQueries>>::Fail(db.Error());
    }
    return Result<std::unique_ptr<DashboardQueries>>::Ok(std::make_unique<DashboardQueries>(std::move(db).Value()));
}

Result<Json> DashboardQueries::Answer(std::string_view name, std::int64_t gameId, std::int64_t nowMs) const {
    // Held until after COMMIT, because a connection can have only one open transaction: a second
    // BEGIN from another thread would fail. It also keeps other calls here from replacing
    // LastError() before it is read.
    const std::lock_guard lock(_mutex);
    // One read transaction per data set, so its numbers come from one snapshot.
    if (!_db->Execute("BEGIN")) {
        return Result<Json>::Fail(_db->LastError());
    }
    // An unknown name matches no branch and keeps this failure, yet still passes through the
    // COMMIT below.
    Result<Json> answer = Result<Json>::Fail("unknown data set '" + std::string(name) + "'");
    if (name == "funnel") {
        answer = Funnel(gameId);
    } else if (name == "win-rate") {
        answer = WinRate(gameId);
    } else if (name == "play-time") {
        answer = PlayTime(gameId);
    } else if (name == "daily") {
        answer = Daily(gameId);
    } else if (name == "retention") {
        answer = Retention(gameId, nowMs);
    } else if (name == "quality") {
        answer = Quality(gameId);
    } else if (name == "ab-groups") {
        answer = AbGroups(gameId);
    } else if (name == "funnel-by-group") {
        answer = FunnelByGroup(gameId);
    } else if (name == "attribution") {
        answer = Attribution(gameId);
    }
    // Runs for failed answers too; returning early would leave the transaction open and make the
    // next BEGIN fail. The query's statements were locals of its method and are already destroyed.
    _db->Execute("COMMIT");
    // Only a successful answer has a value to extend. The JSON type keeps insertion order, so
    // "gameId" comes last.
    if (answer) {
        answer.Value()["gameId"] = gameId;
    }
    return answer;
}

Result<Json> DashboardQueries::Games() const {
    const std::lock_guard lock(_mutex);
    Json games = Json::array();
    // Here parameter 1 is the id to leave out, which is why ForEachRow() is given 0. The list is
    // drawn from the players table, so a game without players does not appear.
    Statement select = _db->Prepare("SELECT game_id, COUNT(*) FROM players WHERE game_id <> ?1 GROUP BY game_id");
    const bool ok = ForEachRow(select, 0, [&](const Statement& row) {
        games.push_back(Json{{"id", row.Int64(0)}, {"players", row.Int64(1)}});
    });
    if (!ok) {
        return Result<Json>::Fail(_db->LastError());
    }
    return Result<Json>::Ok(Json{{"games", std::move(games)}});
}

Result<Json> DashboardQueries::Funnel(std::int64_t gameId) const {
    std::vector<std::pair<std::string, std::int64_t>> steps;
    Statement select = _db->Prepare(
        fmt::format("SELECT step_name, players FROM step_totals WHERE game_id = ?1 AND {}", LevelStepRange));
    if (!ForEachRow(select, gameId, [&](const Statement& row) {
            if (LevelOf(row.Text(0))) {
                steps.emplace_back(row.Text(0), row.Int64(1));
            }
        })) {
        return Result<Json>::Fail(_db->LastError());
    }
    // Sorted here and not in SQL, because text order would put "L1000" before "L999".
    std::sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return LevelOrder(a.first, b.first); });
    Json list = Json::array();
    for (const auto& [step, players] : steps) {
        list.push_back(Json{{"step", step}, {"players", players}});
    }
    return Result<Json>::Ok(Json{{"steps", std::move(list)}});
}

Result<Json> DashboardQueries::WinRate(std::int64_t gameId) const {
    struct Row {
        std::string step;
        std::int64_t attempts = 0;
        std::int64_t wins = 0;
    };
    std::vector<Row> rows;
    Statement select = _db->Prepare(
        fmt::format("SELECT step_name, attempts, wins FROM step_totals WHERE game_id = ?1 AND {}", LevelStepRange));
    if (!ForEachRow(select, gameId, [&](const Statement& row) {
            if (LevelOf(row.Text(0))) {
                rows.push_back({row.Text(0), row.Int64(1), row.Int64(2)});
            }
        })) {
        return Result<Json>::Fail(_db->LastError());
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return LevelOrder(a.step, b.step); });
    Json list = Json::array();
    for (const Row& row : rows) {
        // A level without attempts stays in the list with a rate of 0; 3 wins in 8 attempts give
        // 0.375.
        list.push_back(Json{{"step", row.step},
                            {"attempts", row.attempts},
                            {"wins", row.wins},
                            {"winRate", Rate(row.wins, row.attempts)}});
    }
    return Result<Json>::Ok(Json{{"levels", std::move(list)}});
}

Result<Json> DashboardQueries::PlayTime(std::int64_t gameId) const {
    // Per level, the seconds of each attempt: a record of n attempts counts n times with
    // its mean duration. Rows come sorted by step and seconds.
    struct Sample {
        double seconds = 0.0;
        std::int64_t attempts = 0;
    };
    std::map<std::string, std::vector<Sample>> samples;
    // The order by seconds is what lets the median be found by walking the samples. Dropping rows
    // without attempts ensures that each step in the map has at least one attempt, so `values` is
    // never empty below.
    Statement select = _db->Prepare(fmt::format(
        "SELECT step_name, seconds, attempts FROM step_durations WHERE game_id = ?1 AND {} AND attempts > 0 "
        "ORDER BY step_name, seconds",
        LevelStepRange));
    if (!ForEachRow(select, gameId, [&](const Statement& row) {
            samples[row.Text(0)].push_back({row.Double(1), row.Int64(2)});
        })) {
        return Result<Json>::Fail(_db->LastError());
    }
    std::vector<std::string> steps;
    // The map is ordered by text, so the level steps are picked out first and then sorted by
    // number.
    for (const auto& [step, unused] : samples) {
        if (LevelOf(step)) {
            steps.push_back(step);
        }
    }
    std::sort(steps.begin(), steps.end(), LevelOrder);
    Json list = Json::array();
    for (const std::string& step : steps) {
        const std::vector<Sample>& values = samples[step];
        std::int64_t total = 0;
        for (const Sample& sample : values) {
            total += sample.attempts;
        }
        // The attempt at a 0-based position in the sorted, expanded list.
        const auto at = [&values](std::int64_t position) {
            // Walks the samples, taking off the attempts passed. With 2 attempts of 10 s and 3 of
            // 20 s, position 2 skips the first sample, becomes 0 and lands on 20 s, without
            // building the expanded list.
            for (const Sample& sample : values) {
                if (position < sample.attempts) {
                    return sample.seconds;
                }
                position -= sample.attempts;
            }
            // Not reached for positions from 0 to total - 1, the only ones the median asks for; it
            // gives the lambda a value on every path.
            return values.back().seconds;
        };
        // An odd total has one middle attempt; an even one takes the mean of the two around the
        // middle. With 2 attempts of 10 s and 2 of 20 s, positions 1 and 2 give 15 s.
        const double median = total % 2 == 1 ? at(total / 2) : (at(total / 2 - 1) + at(total / 2)) / 2.0;
        list.push_back(Json{{"step", step}, {"attempts", total}, {"medianSeconds", RoundTo2(median)}});
    }
    return Result<Json>::Ok(Json{{"levels", std::move(list)}});
}

Result<Json> DashboardQueries::Daily(std::int64_t gameId) const {
    struct Day {
        std::int64_t sessions = 0;
        std::int64_t seconds = 0;
    };
    // Shared by both tables, so a day with play in each gets one entry with the sums. The key
    // order gives ascending days, and days without play are left out.
    std::map<std::int64_t, Day> days;
    const auto add = [&days](const Statement& row) {
        Day& day = days[row.Int64(0)];
        day.sessions += row.Int64(1);
        day.seconds += row.Int64(2);
    };
    // A stretch of play is an "updateSessionData" entry or, in the legacy scheme, an
    // "updateSession" request.
    for (const std::string_view table : {"session_entries", "legacy_sessions"}) {
        // A table name cannot be bound as a parameter, so it is formatted in; it comes only from
        // the fixed list above.
        Statement select = _db->Prepare(
            fmt::format("SELECT day, COUNT(*), SUM(duration) FROM {} WHERE game_id = ?1 GROUP BY day", table));
        if (!ForEachRow(select, gameId, add)) {
            return Result<Json>::Fail(_db->LastError());
        }
    }
    Json list = Json::array();
    for (const auto& [day, totals] : days) {
        list.push_back(Json{{"day", DayLabel(day)}, {"sessions", totals.sessions}, {"playSeconds", totals.seconds}});
    }
    return Result<Json>::Ok(Json{{"days", std::move(list)}});
}

Result<Json> DashboardQueries::Retention(std::int64_t gameId, std::int64_t nowMs) const {
    // A player is back on day N when a request of theirs was answered during the N-th
    // day (UTC) after the day of their first handshake.
    constexpr std::string_view BackOnDay = "EXISTS(SELECT 1 FROM requests r WHERE r.player_id = p.player_id "
                                           "AND r.received_ms >= (p.created_ms / 86400000 + {0}) * 86400000 "
                                           "AND r.received_ms < (p.created_ms / 86400000 + {0} + 1) * 86400000 "
                                           "AND r.game_id = p.game_id AND r.return_code = 0)";
    // EXISTS yields 0 or 1 per player, so SUM counts players and not their requests. For a player
    // created on day 100, the day-1 test covers day 101 from its midnight up to the next; coming
    // back on day 102 alone does not count. The integer division drops the time of day.
    Statement select = _db->Prepare(
        fmt::format("SELECT p.created_ms / 86400000, COUNT(*), SUM({}), SUM({}) FROM players p WHERE p.game_id = ?1 "
                    "GROUP BY 1 ORDER BY 1",
                    fmt::format(BackOnDay, 1), fmt::format(BackOnDay, 7)));
    Json list = Json::array();
    if (!ForEachRow(select, gameId, [&](const Statement& row) {
            const std::int64_t day = row.Int64(0);
            const std::int64_t players = row.Int64(1);
            Json cohort{{"day", DayLabel(day)}, {"players", players}};
            // A day still under way (or to come) has no retention yet.
            const auto known = [&](std::int64_t after, std::int64_t back, const char* count, const char* rate) {
                // The whole target day must have passed: for cohort day 100 and `after` 1, that is
                // from the start of day 102. Null keeps "not known yet" apart from a real count of
                // 0.
                const bool over = nowMs >= (day + after + 1) * DayMs;
                cohort[count] = over ? Json(back) : Json(nullptr);
                cohort[rate] = over ? Json(Rate(back, players)) : Json(nullptr);
            };
            known(1, row.Int64(2), "day1", "day1Rate");
            known(7, row.Int64(3), "day7", "day7Rate");
            list.push_back(std::move(cohort));
        })) {
        return Result<Json>::Fail(_db->LastError());
    }
    return Result<Json>::Ok(Json{{"cohorts", std::move(list)}});
}

Result<Json> DashboardQueries::Quality(std::int64_t gameId) const {
    // The fields of every answered "performance" report, one report after another.
    Statement select = _db->Prepare(
        fmt::format("SELECT r.request_id, r.player_id, f.name, f.value FROM requests r "
                    "JOIN request_fields f ON f.request_id = r.request_id "
                    "WHERE r.game_id = ?1 AND r.endpoint = '{}' AND r.return_code = 0 "
                    "AND f.name IN ('qualitySetting', 'initialFps', 'finalFps') ORDER BY r.request_id, f.position",
                    Endpoints::Performance));
    struct Report {
        std::int64_t playerId = 0;
        std::optional<int> setting;
        std::optional<int> initialFps;
        std::optional<int> finalFps;
    };
    // Each report arrives as up to three rows, one per field, and is put together here under its
    // request id.
    std::map<std::int64_t, Report> reports;
    if (!ForEachRow(select, gameId, [&](const Statement& row) {
            Report& report = reports[row.Int64(0)];
            report.playerId = row.Int64(1);
            const std::string name = row.Text(2);
            std::optional<int>& target = name == "qualitySetting" ? report.setting
                                         : name == "initialFps"   ? report.initialFps
                                                                  : report.finalFps;
            // The first readable value wins. A value that does not parse leaves the target empty,
            // so a later field of the same name can still fill it: "x" followed by "30" gives 30.
            if (!target) {
                target = ParseInt(row.Text(3));
            }
        })) {
        return Result<Json>::Fail(_db->LastError());
    }
    struct Setting {
        std::int64_t reports = 0;
        std::set<std::int64_t> players;
        std::int64_t initialSum = 0;
        std::int64_t initialCount = 0;
        std::int64_t finalSum = 0;
        std::int64_t finalCount = 0;
    };
    std::map<int, Setting> settings;
    std::int64_t unreadable = 0;
    for (const auto& [id, report] : reports) {
        // Without a readable setting there is no group to count the report in, so it only raises
        // `unreadable` and its frame rates are left out.
        if (!report.setting) {
            ++unreadable;
            continue;
        }
        Setting& setting = settings[*report.setting];
        ++setting.reports;
        // A report with player id 0 still counts as a report and in the means, but not as a
        // player. The set makes a player with several reports count once per setting.
        if (report.playerId != 0) {
            setting.players.insert(report.playerId);
        }
        // Each mean has its own count, so a report lacking one value does not pull that mean down:
        // 30, 60 and a missing value give 45, not 30.
        if (report.initialFps) {
            setting.initialSum += *report.initialFps;
            ++setting.initialCount;
        }
        if (report.finalFps) {
            setting.finalSum += *report.finalFps;
            ++setting.finalCount;
        }
    }
    // Null stands for "no values", which also avoids dividing by zero and cannot be mistaken for a
    // mean of 0.
    const auto mean = [](std::int64_t sum, std::int64_t count) {
        return count > 0 ? Json(RoundTo2(static_cast<double>(sum) / static_cast<double>(count))) : Json(nullptr);
    };
    Json list = Json::array();
    for (const auto& [value, setting] : settings) {
        list.push_back(Json{{"qualitySetting", value},
                            {"reports", setting.reports},
                            {"players", static_cast<std::int64_t>(setting.players.size())},
                            {"meanInitialFps", mean(setting.initialSum, setting.initialCount)},
                            {"meanFinalFps", mean(setting.finalSum, setting.finalCount)}});
    }
    return Result<Json>::Ok(Json{{"settings", std::move(list)}, {"unreadable", unreadable}});
}

Result<Json> DashboardQueries::AbGroups(std::int64_t gameId) const {
    Statement select = _db->Prepare(
        "SELECT ab_test_id, ab_test_group, COUNT(*) FROM players WHERE game_id = ?1 GROUP BY 1, 2 ORDER BY 1, 2");
    std::map<int, Json> tests;
    std::int64_t withoutTest = 0;
    if (!ForEachRow(select, gameId, [&](const Statement& row) {
            // Test id 0 marks players outside any test. They are added up because the grouping
            // also splits by group number and may return several such rows.
            if (row.Int(0) == 0) {
                withoutTest += row.Int64(2);
                return;
            }
            Json& test = tests[row.Int(0)];
            // A new map entry starts as null, so the first row of a test sets up its frame. Later
            // rows only append groups, in ascending order thanks to the ORDER BY.
            if (test.is_null()) {
                test = Json{{"abTestId", row.Int(0)}, {"groups", Json::array()}};
            }
            test["groups"].push_back(Json{{"group", row.Int(1)}, {"players", row.Int64(2)}});
        })) {
        return Result<Json>::Fail(_db->LastError());
    }
    Json list = Json::array();
    for (auto& [id, test] : tests) {
        // Moving is fine because the map is local and its values are not read again.
        list.push_back(std::move(test));
    }
    return Result<Json>::Ok(Json{{"tests", std::move(list)}, {"withoutTest", withoutTest}});
}

Result<Json> DashboardQueries::FunnelByGroup(std::int64_t gameId) const {
    using GroupKey = std::pair<int, int>;
    // The number of players in each group, used as the denominator of the shares and as the list
    // of groups to report.
    std::map<GroupKey, std::int64_t> sizes;
    Statement groups =
        _db->Prepare("SELECT ab_test_id, ab_test_group, COUNT(*) FROM players WHERE game_id = ?1 AND ab_test_id <> 0 "
                     "GROUP BY 1, 2");
    if (!ForEachRow(groups, gameId, [&](const Statement& row) { sizes[{row.Int(0), row.Int(1)}] = row.Int64(2); })) {
        return Result<Json>::Fail(_db->LastError());
    }
    std::map<GroupKey, std::map<std::string, std::int64_t>> reached;
    Statement select = _db->Prepare(fmt::format(
        "SELECT ab_test_id, ab_test_group, step_name, players FROM step_groups WHERE game_id = ?1 AND ab_test_id <> 0 "
        "AND {}",
        LevelStepRange));
    if (!ForEachRow(select, gameId, [&](const Statement& row) {
            if (LevelOf(row.Text(2))) {
                reached[{row.Int(0), row.Int(1)}][row.Text(2)] = row.Int64(3);
            }
        })) {
        return Result<Json>::Fail(_db->LastError());
    }
    Json list = Json::array();
    for (const auto& [key, players] : sizes) {
        // Looking up a group that reached no level creates an empty entry, so the group is still
        // listed, with no steps. A group found only in step_groups is not listed.
        std::vector<std::pair<std::string, std::int64_t>> steps(reached[key].begin(), reached[key].end());
        std::sort(steps.begin(), steps.end(),
                  [](const auto& a, const auto& b) { return LevelOrder(a.first, b.first); });
        Json stepList = Json::array();
        for (const auto& [step, count] : steps) {
            // The share is taken of the group's own size, so groups of unequal size can be
            // compared: 120 of 480 players give 0.25.
            stepList.push_back(Json{{"step", step}, {"players", count}, {"share", Rate(count, players)}});
        }
        list.push_back(
            Json{{"abTestId", key.first}, {"group", key.second}, {"players", players}, {"steps", std::move(stepList)}});
    }
    return Result<Json>::Ok(Json{{"groups", std::move(list)}});
}

Result<Json> DashboardQueries::Attribution(std::int64_t gameId) const {
    // The last answered attribution of each player counts.
    Statement select = _db->Prepare(
        fmt::format("SELECT r.player_id, f.value FROM requests r "
                    "JOIN request_fields f ON f.request_id = r.request_id AND f.name = 'conversionData' "
                    "WHERE r.game_id = ?1 AND r.endpoint = '{}' AND r.return_code = 0 ORDER BY r.request_id",
                    Endpoints::UpdatePlayerAppsFlyerAttributes));
    std::map<std::int64_t, std::string> sourceByPlayer;
    if (!ForEachRow(select, gameId, [&](const Statement& row) {
            // Rows come in request order, so each one overwrites the player's earlier source. A
            // last report without a source therefore moves the player to "(none)", even if an
            // earlier one named a source.
            sourceByPlayer[row.Int64(0)] = SourceOf(row.Text(1)).value_or("(none)");
        })) {
        return Result<Json>::Fail(_db->LastError());
    }
    std::map<std::string, std::int64_t> counts;
    for (const auto& [player, source] : sourceByPlayer) {
        ++counts[source];
    }
    std::vector<std::pair<std::string, std::int64_t>> sources(counts.begin(), counts.end());
    // The counts come out of the map in name order and the stable sort keeps that order among
    // equals: a 5, b 9, c 5 becomes b, a, c.
    std::stable_sort(sources.begin(), sources.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    Json list = Json::array();
    for (const auto& [source, players] : sources) {
        list.push_back(Json{{"source", source}, {"players", players}});
    }
    return Result<Json>::Ok(Json{{"sources", std::move(list)}});
}

} // namespace gmdev::detail
