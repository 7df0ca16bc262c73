// The dashboard's data sets over HTTPS, checked against numbers worked out by hand from
// a small set of known records, and its access rules.

#include "DevServerFixture.h"

#include "gmdev/Endpoints.h"
#include "gmdev/Simulation.h"
#include "gmdev/detail/DashboardQueries.h"
#include "gmdev/detail/Database.h"
#include "gmdev/detail/Store.h"

#include <array>

namespace gmdev::test {
namespace {

using Json = nlohmann::json;

constexpr std::int64_t DayMs = 86'400'000;
constexpr std::int64_t HourMs = 3'600'000;
// 2024-10-04, the first day of the records below.
constexpr std::int64_t Day0 = 20'000;
// Records of a second game, there to show that answers for the test game leave them out. The
// server under test has no configuration for it.
constexpr std::int64_t OtherGameId = 2002;

// Milliseconds since the Unix epoch, in UTC. At(1, 9) is 20,001 days plus 9 hours,
// 1,728,118,800,000, which is 09:00 on 2024-10-05.
std::int64_t At(std::int64_t day, std::int64_t hour) {
    return (Day0 + day) * DayMs + hour * HourMs;
}

/// Writes known records straight into a data folder's database, as the tracker would
/// have stored them.
class KnownRecords {
public:
    // Opens the same database file that the server will use. The store closes when this object
    // goes out of scope, so finish writing before starting a server on the folder. A constructor
    // cannot use ASSERT, which returns from the function, hence EXPECT.
    explicit KnownRecords(const std::filesystem::path& dataDir) {
        std::filesystem::create_directories(dataDir);
        auto store = detail::Store::Open(dataDir / "gm-devserver.sqlite3");
        EXPECT_TRUE(store.HasValue()) << store.Error();
        _store = std::move(store).Value();
    }

    /// A player of `gameId` whose first handshake was at `atMs`, placed in `group` of test 3 (0 = none).
    std::int64_t Player(const std::string& device, std::int64_t atMs, int group, std::int64_t gameId = GameId) {
        const auto id = _store->FindOrCreatePlayer(gameId, device, atMs);
        EXPECT_TRUE(id.HasValue());
        detail::RequestEffects effects;
        // Group 0 leaves the assignment empty. Such a player appears under "withoutTest" and in
        // none of the groups.
        if (group != 0) {
            effects.assignment = std::pair{3, group};
        }
        Request(Endpoints::Initialize, id.Value(), atMs, {{"deviceId", device}}, effects, 0, gameId);
        return id.Value();
    }

    // The one way into the store for all helpers here: it puts the common form fields in front of
    // the given ones and commits the request together with its effects. A refused request still
    // has HTTP status 200 and differs only in a non-zero returnCode, which is how the tests mark
    // records that must not count.
    void Request(std::string_view endpoint, std::int64_t playerId, std::int64_t atMs, std::vector<FormField> fields,
                 const detail::RequestEffects& effects = {}, int returnCode = 0, std::int64_t gameId = GameId) {
        ReceivedRequest request;
        request.endpoint = std::string(endpoint);
        request.fields = {
            {"clientApiVersion", "1.2"}, {"secretKey", std::string(RedactedValue)}, {"gameId", std::to_string(gameId)}};
        request.fields.insert(request.fields.end(), fields.begin(), fields.end());
        request.gameId = gameId;
        request.playerId = playerId;
        request.authenticated = true;
        request.httpStatus = 200;
        request.returnCode = returnCode;
        request.contentType = "application/x-www-form-urlencoded";
        // Sets the time of everything in this request. Progress and session entries are given no
        // time of their own, so their day follows from here.
        request.receivedAtMs = atMs;
        EXPECT_TRUE(_store->Commit(request, effects).HasValue());
    }

    /// One "updatePlayerProgress" with one record.
    void Progress(std::int64_t playerId, std::int64_t atMs, const std::string& step, int count, int seconds, int status,
                  std::int64_t gameId = GameId) {
        detail::RequestEffects effects;
        // The seconds are the total for all attempts in the record. A count of 2 with 101 seconds
        // enters the median as 50.5 twice. Status 1 is a win and 0 a loss.
        effects.progress.push_back({0, gameId, playerId, step, count, seconds, status});
        Request(Endpoints::UpdatePlayerProgress, playerId, atMs, {{"playerId", std::to_string(playerId)}}, effects, 0,
                gameId);
    }

    /// One "updateSessionData" carrying (key, seconds) entries.
    void Sessions(std::int64_t playerId, std::int64_t atMs, const std::vector<std::pair<std::string, int>>& entries) {
        // Entries always belong to the test game. The key identifies a session, so the same key in
        // a later request is the same session sent again.
        detail::RequestEffects effects;
        for (const auto& [key, seconds] : entries) {
            effects.sessionData.push_back({0, GameId, playerId, key, seconds, "{}", false});
        }
        Request(Endpoints::UpdateSessionData, playerId, atMs, {{"playerId", std::to_string(playerId)}}, effects);
    }

    // The numbers are passed as text, as a form carries them, so a test can also send an
    // unreadable one such as "abc". There are no effects: the report exists only as the stored
    // fields of its request.
    void Performance(std::int64_t playerId, std::int64_t atMs, const std::string& setting, const std::string& initial,
                     const std::string& final, int returnCode = 0) {
        std::vector<FormField> fields = {{"deviceModel", "Phone"},
                                         {"deviceOs", "OS"},
                                         {"qualitySetting", setting},
                                         {"initialFps", initial},
                                         {"finalFps", final}};
        // Player 0 stands for a report without a player: the field is left out altogether, not
        // sent as 0.
        if (playerId != 0) {
            fields.insert(fields.begin(), {"playerId", std::to_string(playerId)});
        }
        Request(Endpoints::Performance, playerId, atMs, fields, {}, returnCode);
    }

    // Stored only as a form field, so the attribution data set has to read its source out of this
    // JSON text.
    void Attribution(std::int64_t playerId, std::int64_t atMs, const std::string& conversionData) {
        Request(Endpoints::UpdatePlayerAppsFlyerAttributes, playerId, atMs,
                {{"playerId", std::to_string(playerId)}, {"conversionData", conversionData}});
    }

private:
    std::unique_ptr<detail::Store> _store;
};

// Four players of the test game (two on each of two days, A/B test 3) and one of
// another game, with what they played and reported. The expectations below are worked
// out by hand from these lines.
void FillKnownRecords(const std::filesystem::path& dataDir) {
    // Lives only as long as this function, so the database is closed again when the caller opens
    // it.
    KnownRecords records(dataDir);
    const std::int64_t p1 = records.Player("p1", At(0, 10), 1);
    const std::int64_t p2 = records.Player("p2", At(0, 12), 2);
    const std::int64_t p3 = records.Player("p3", At(1, 9), 1);
    // p4 is in no test group, and its first contact is an hour before midnight, which matters for
    // retention below.
    const std::int64_t p4 = records.Player("p4", At(1, 23), 0);
    const std::int64_t other = records.Player("p5", At(0, 8), 1, OtherGameId);

    // GameStart is not a level. It must be missing from the funnel, the win rates and the play
    // times.
    records.Progress(p1, At(0, 10), "GameStart", 1, 10, 1);
    records.Progress(p1, At(0, 10), "L001", 1, 30, 1);
    records.Progress(p1, At(0, 10), "L002", 1, 40, 0);
    records.Progress(p1, At(0, 11), "L002", 1, 50, 1);
    // A level that was only lost still counts as reached: p1 is the one player at L003 in the
    // funnel, while its win rate is 0 of 2.
    records.Progress(p1, At(0, 11), "L003", 2, 101, 0); // two lost attempts sent as one record
    records.Progress(p1, At(7, 12), "L1000", 1, 5, 1);
    records.Progress(p2, At(0, 12), "L001", 1, 20, 0);
    // The lost and the won try are two attempts by one player. L001 so has 5 attempts and 4 wins,
    // a rate of 0.8, but 4 players in the funnel.
    records.Progress(p2, At(0, 12), "L001", 1, 24, 1);
    records.Progress(p2, At(0, 13), "L002", 1, 60, 1);
    records.Progress(p2, At(0, 13), "L002", 1, 45, 0);
    records.Progress(p3, At(1, 9), "L001", 1, 36, 1);
    records.Progress(p4, At(1, 23), "L001", 1, 10, 1);
    records.Progress(p4, At(1, 23), "L010", 1, 90, 1);
    // Would raise L001 to 5 players and 6 attempts if games were mixed up.
    records.Progress(other, At(0, 8), "L001", 1, 7, 1, OtherGameId);

    records.Sessions(p1, At(0, 11), {{"k1a", 300}, {"k1b", 120}});
    records.Sessions(p1, At(1, 8), {{"k1a", 300}, {"k1c", 60}}); // k1a sent again: counts once, on day 0
    records.Sessions(p3, At(1, 10), {{"k3", 200}});
    // The older form of session report, with a duration and no key. Its 90 seconds make day 0 come
    // to 300 + 120 + 90 = 510 over 3 sessions.
    records.Request(Endpoints::UpdateSession, p2, At(0, 13), {{"playerId", std::to_string(p2)}, {"duration", "90"}});
    // Refused with return code 4, so its 500 seconds must not appear in the daily totals.
    records.Request(Endpoints::UpdateSession, p2, At(0, 14), {{"playerId", "999"}, {"duration", "500"}}, {}, 4);

    // p1 is back on day 7 here. Its return on day 1 comes from the session report above, so
    // answered requests other than a handshake count as a return too.
    records.Request(Endpoints::Initialize, p1, At(7, 12), {{"deviceId", "p1"}});
    records.Request(Endpoints::Initialize, p3, At(2, 9), {{"deviceId", "p3"}});
    // Only an hour and a half after p4's first contact, yet on the next calendar day. Retention
    // goes by UTC days and not by spans of 24 hours.
    records.Request(Endpoints::Initialize, p4, At(2, 0) + HourMs / 2, {{"deviceId", "p4"}});
    records.Request(Endpoints::UpdateSession, p4, At(8, 1), {{"playerId", "12345"}}, {}, 4); // refused: not back

    // Setting 7 averages (30 + 34) / 2 = 32 frames at first and (45 + 50) / 2 = 47.5 at the end.
    records.Performance(p1, At(0, 10), "7", "30", "45");
    records.Performance(p2, At(0, 12), "7", "34", "50");
    records.Performance(p3, At(1, 9), "10", "50", "60");
    // Without a player this still counts as a report and enters the means, (50 + 40) / 2 = 45 and
    // (60 + 58) / 2 = 59. Setting 10 therefore has 2 reports but 1 player.
    records.Performance(0, At(1, 9), "10", "40", "58");
    // A setting that is not a number is counted under "unreadable" and joins no mean.
    records.Performance(p4, At(1, 23), "abc", "1", "2");
    // Refused, so setting 5 must not appear at all, not even as unreadable.
    records.Performance(p4, At(1, 23), "5", "10", "20", 3);

    // With no media_source, the af_status serves as the source, so p1 and p2 are both "Organic".
    records.Attribution(p1, At(0, 10), R"({"af_status":"Organic"})");
    records.Attribution(p2, At(0, 12), R"({"af_status":"Organic","campaign":"none"})");
    records.Attribution(p3, At(1, 9), R"({"af_status":"Non-organic","media_source":"Facebook Ads"})");
    records.Attribution(p3, At(1, 10), R"({"media_source":"unityads_int"})");
    // Names neither a media source nor a status and is counted as "(none)".
    records.Attribution(p4, At(1, 23), R"({"campaign":"x"})");
}

// Data set -> what it must answer for the test game.
const std::array<std::pair<const char*, const char*>, 9> Expected = {{
    {"funnel", R"({"gameId":1001,"steps":[
        {"step":"L001","players":4},{"step":"L002","players":2},{"step":"L003","players":1},
        {"step":"L010","players":1},{"step":"L1000","players":1}]})"},
    {"win-rate", R"({"gameId":1001,"levels":[
        {"step":"L001","attempts":5,"wins":4,"winRate":0.8},
        {"step":"L002","attempts":4,"wins":2,"winRate":0.5},
        {"step":"L003","attempts":2,"wins":0,"winRate":0.0},
        {"step":"L010","attempts":1,"wins":1,"winRate":1.0},
        {"step":"L1000","attempts":1,"wins":1,"winRate":1.0}]})"},
    // L001: 10 20 24 30 36 -> 24; L002: 40 45 50 60 -> 47.5; L003: 50.5 twice.
    {"play-time", R"({"gameId":1001,"levels":[
        {"step":"L001","attempts":5,"medianSeconds":24.0},
        {"step":"L002","attempts":4,"medianSeconds":47.5},
        {"step":"L003","attempts":2,"medianSeconds":50.5},
        {"step":"L010","attempts":1,"medianSeconds":90.0},
        {"step":"L1000","attempts":1,"medianSeconds":5.0}]})"},
    // Day 0: k1a 300 + k1b 120 + the answered legacy session 90; day 1: k1c 60 + k3 200.
    {"daily", R"({"gameId":1001,"days":[
        {"day":"2024-10-04","sessions":3,"playSeconds":510},
        {"day":"2024-10-05","sessions":2,"playSeconds":260}]})"},
    // Day 0: p1 back on days 1 and 7, p2 never. Day 1: p3 and p4 (half past midnight) back on day 1.
    {"retention", R"({"gameId":1001,"cohorts":[
        {"day":"2024-10-04","players":2,"day1":1,"day1Rate":0.5,"day7":1,"day7Rate":0.5},
        {"day":"2024-10-05","players":2,"day1":2,"day1Rate":1.0,"day7":0,"day7Rate":0.0}]})"},
    {"quality", R"({"gameId":1001,"unreadable":1,"settings":[
        {"qualitySetting":7,"reports":2,"players":2,"meanInitialFps":32.0,"meanFinalFps":47.5},
        {"qualitySetting":10,"reports":2,"players":1,"meanInitialFps":45.0,"meanFinalFps":59.0}]})"},
    {"ab-groups", R"({"gameId":1001,"withoutTest":1,"tests":[
        {"abTestId":3,"groups":[{"group":1,"players":2},{"group":2,"players":1}]}]})"},
    {"funnel-by-group", R"({"gameId":1001,"groups":[
        {"abTestId":3,"group":1,"players":2,"steps":[
            {"step":"L001","players":2,"share":1.0},{"step":"L002","players":1,"share":0.5},
            {"step":"L003","players":1,"share":0.5},{"step":"L1000","players":1,"share":0.5}]},
        {"abTestId":3,"group":2,"players":1,"steps":[
            {"step":"L001","players":1,"share":1.0},{"step":"L002","players":1,"share":1.0}]}]})"},
    // p3's later attribution replaces the first one.
    {"attribution", R"json({"gameId":1001,"sources":[
        {"source":"Organic","players":2},{"source":"(none)","players":1},{"source":"unityads_int","players":1}]})json"},
}};

// Adds authenticated access to the dashboard's data sets. The tests fill the data folder first and
// start the server on it afterwards.
class DashboardTest : public DevServerTest {
protected:
    static httplib::Headers Token(const DevServer& server) { return {{"X-Control-Token", server.ControlToken()}}; }

    // Not a void function, so it cannot use ASSERT. Without an answer it records a failure and
    // returns null, which the caller's comparison then rejects.
    static Json GetJson(const DevServer& server, const std::string& path) {
        const httplib::Result result = TrustingClient(server)->Get(path.c_str(), Token(server));
        if (!result) {
            ADD_FAILURE() << path << ": no answer";
            return nullptr;
        }
        EXPECT_EQ(result->status, 200) << path << ": " << result->body;
        // Parsing without exceptions turns a malformed body into a discarded value that equals no
        // expected answer, so a comparison fails instead of the test being thrown out of its loop.
        return Json::parse(result->body, nullptr, false);
    }
};

TEST_F(DashboardTest, EveryDataSetAnswersTheHandWorkedNumbers) {
    FillKnownRecords(_dataDir);
    const auto server = StartServer();
    for (const auto& [name, expected] : Expected) {
        SCOPED_TRACE(name);
        // Both sides are parsed, so the order of keys and the spelling of numbers (1 or 1.0) do
        // not matter. The order of array elements does: steps, days and groups must come sorted as
        // listed.
        EXPECT_EQ(GetJson(*server, std::string("/dashboard/api/") + name + "?game=1001"), Json::parse(expected));
    }
    // A game with stored records is listed even when the server has no configuration for it, and
    // its data can be queried as the next check does.
    EXPECT_EQ(GetJson(*server, "/dashboard/api/games"), Json::parse(R"({"games":[
        {"id":1001,"players":4,"configured":true},{"id":2002,"players":1,"configured":false}]})"));
    EXPECT_EQ(GetJson(*server, "/dashboard/api/funnel?game=2002")["steps"],
              Json::parse(R"([{"step":"L001","players":1}])"));
}

TEST_F(DashboardTest, RetentionOfDaysStillToComeIsUnknown) {
    FillKnownRecords(_dataDir);
    // Asks the query object directly because it takes the current time as an argument. Through the
    // server the time would not be this test's to choose.
    auto queries = detail::DashboardQueries::Open(_dataDir / "gm-devserver.sqlite3");
    ASSERT_TRUE(queries.HasValue()) << queries.Error();
    // Noon of day 8: day 7 of the first cohort is over, day 7 of the second is not.
    const auto answer = queries.Value()->Answer("retention", GameId, At(8, 12));
    ASSERT_TRUE(answer.HasValue()) << answer.Error();
    // Null means that the day is not over yet, while 0 means that nobody came back. The answer is
    // written out and parsed again so that both sides are the same JSON type.
    EXPECT_EQ(Json::parse(answer.Value().dump()), Json::parse(R"({"gameId":1001,"cohorts":[
        {"day":"2024-10-04","players":2,"day1":1,"day1Rate":0.5,"day7":1,"day7Rate":0.5},
        {"day":"2024-10-05","players":2,"day1":2,"day1Rate":1.0,"day7":null,"day7Rate":null}]})"));
    // An unknown data set is an error, not an empty answer.
    EXPECT_FALSE(queries.Value()->Answer("no-such-set", GameId, At(8, 12)).HasValue());
}

TEST_F(DashboardTest, RunningTotalsFollowDeletionsAndFillFromOlderDatabases) {
    FillKnownRecords(_dataDir);
    const std::filesystem::path file = _dataDir / "gm-devserver.sqlite3";
    // A database from before the running totals: drop them, then open it again.
    {
        // Opens the plain database and not the store, since opening the store is what brings the
        // totals back. The block closes this connection before the file is opened again.
        auto db = detail::Database::Open(file);
        ASSERT_TRUE(db.HasValue());
        for (const char* table :
             {"step_totals", "step_players", "step_groups", "step_durations", "session_entries", "legacy_sessions"}) {
            EXPECT_TRUE(db.Value()->Execute(std::string("DROP TABLE ") + table)) << table;
        }
    }
    {
        // Opening is all that is needed: the missing tables are created and filled from the stored
        // records. The store itself is dropped at once.
        auto reopened = detail::Store::Open(file);
        ASSERT_TRUE(reopened.HasValue()) << reopened.Error();
    }
    auto server = StartServer();
    // The rebuilt totals must give the same answers as those kept up to date record by record,
    // including a resent session that counts once and refused requests that count not at all.
    for (const auto& [name, expected] : Expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(GetJson(*server, std::string("/dashboard/api/") + name + "?game=1001"), Json::parse(expected));
    }
    // Forgetting the records empties every total; the players and their groups stay.
    server->ClearRecords();
    // Each pair is a data set and the key of its list. The list must be there and empty, not
    // missing or null.
    for (const auto& [name, list] :
         {std::pair{"funnel", "steps"}, {"win-rate", "levels"}, {"play-time", "levels"}, {"daily", "days"}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(GetJson(*server, std::string("/dashboard/api/") + name + "?game=1001")[list], Json::array());
    }
    // Group membership is not one of the records that were cleared, so both groups are still
    // listed, now without steps.
    const Json groups = GetJson(*server, "/dashboard/api/funnel-by-group?game=1001")["groups"];
    ASSERT_EQ(groups.size(), 2U);
    for (const Json& group : groups) {
        EXPECT_EQ(group["steps"], Json::array());
    }
}

TEST_F(DashboardTest, SimulationStoresExactlyWhatItWasAskedFor) {
    SimulationOptions options;
    options.players = 40;
    options.progressRecords = 900;
    options.days = 10;
    // Ten days ending at the start of day 10 reach back to the start of day 0, 2024-10-04. The
    // check on the first day below relies on this.
    options.endMs = At(10, 0);
    const auto summary = Simulate(_dataDir, options);
    ASSERT_TRUE(summary.HasValue()) << summary.Error();
    EXPECT_EQ(summary.Value().players, 40);
    EXPECT_EQ(summary.Value().progressRecords, 900);
    const auto server = StartServer();
    EXPECT_EQ(server->Players().size(), 40U);
    EXPECT_EQ(server->ProgressRecords().size(), 900U);
    // The summary's request count must match the server's log, so a simulated request is neither
    // lost nor stored twice.
    EXPECT_EQ(server->Received().size(), static_cast<std::size_t>(summary.Value().requests));
    // Every player starts with level 1 and belongs to one of the two groups.
    EXPECT_EQ(GetJson(*server, "/dashboard/api/funnel?game=1001")["steps"][0],
              Json::parse(R"({"step":"L001","players":40})"));
    const Json groups = GetJson(*server, "/dashboard/api/ab-groups?game=1001")["tests"][0]["groups"];
    ASSERT_EQ(groups.size(), 2U);
    // The sum shows that no player is left out of the groups or counted in both.
    EXPECT_EQ(groups[0]["players"].get<int>() + groups[1]["players"].get<int>(), 40);
    const Json days = GetJson(*server, "/dashboard/api/daily?game=1001")["days"];
    ASSERT_FALSE(days.empty());
    // Dates written as year-month-day sort as text in the order of time, so comparing the strings
    // is enough.
    EXPECT_GE(days.front()["day"].get<std::string>(), "2024-10-04");

    SimulationOptions tooFew = options;
    // One below the limit: 40 players with two records each need at least 80.
    tooFew.progressRecords = 79;
    const auto refused = Simulate(_dataDir, tooFew);
    ASSERT_FALSE(refused.HasValue());
    EXPECT_NE(refused.Error().find("two progress records per player"), std::string::npos);
}

TEST_F(DashboardTest, OnlyTheControlTokenOpensThePageAndItsData) {
    const auto server = StartServer();
    auto client = TrustingClient(*server);
    // Redirects must stay visible, because the login is judged by its 303 answer and the headers
    // that come with it.
    client->set_follow_location(false);

    const httplib::Result login = client->Get("/dashboard");
    ASSERT_TRUE(login);
    // Without a login the page answers 200 with the form, not 401 as the data does. The checks
    // that follow tell the form from the real page by its token field and the missing script.
    EXPECT_EQ(login->status, 200);
    EXPECT_NE(login->body.find(R"(name="token")"), std::string::npos) << "the login form";
    EXPECT_EQ(login->body.find("dashboard.js"), std::string::npos) << "no page without a login";
    EXPECT_NE(login->get_header_value("Content-Security-Policy").find("default-src 'none'"), std::string::npos);

    struct Case {
        const char* name;
        std::string path;
        httplib::Headers headers;
    };
    // Two cases carry the correct token in the wrong place. In the URL it could end up in logs and
    // the browser history, and the cookie must hold a value handed out by a login, so neither
    // opens the data.
    const std::vector<Case> refused = {
        {"nothing", "/dashboard/api/funnel?game=1001", {}},
        {"token in the URL", "/dashboard/api/funnel?game=1001&token=" + server->ControlToken(), {}},
        {"wrong token", "/dashboard/api/funnel?game=1001", {{"X-Control-Token", std::string(64, '0')}}},
        {"forged cookie", "/dashboard/api/games", {{"Cookie", "gmdev_dashboard=" + std::string(64, 'a')}}},
        {"token as cookie", "/dashboard/api/games", {{"Cookie", "gmdev_dashboard=" + server->ControlToken()}}},
    };
    for (const Case& test : refused) {
        SCOPED_TRACE(test.name);
        const httplib::Result result = client->Get(test.path.c_str(), test.headers);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 401);
    }

    const httplib::Result wrong = client->Post("/dashboard/login", "token=nope", "application/x-www-form-urlencoded");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 401);
    // A failed login must not leave a cookie behind.
    EXPECT_TRUE(wrong->get_header_value("Set-Cookie").empty());

    const httplib::Result right =
        client->Post("/dashboard/login", "token=" + server->ControlToken(), "application/x-www-form-urlencoded");
    ASSERT_TRUE(right);
    // 303 makes the browser fetch the page with GET, so reloading it does not send the token
    // again.
    EXPECT_EQ(right->status, 303);
    EXPECT_EQ(right->get_header_value("Location"), "/dashboard");
    const std::string setCookie = right->get_header_value("Set-Cookie");
    // In turn these keep the cookie from scripts, from plain HTTP, from requests started by other
    // sites and from paths outside the dashboard.
    for (const char* attribute : {"HttpOnly", "Secure", "SameSite=Strict", "Path=/dashboard"}) {
        EXPECT_NE(setCookie.find(attribute), std::string::npos) << attribute;
    }
    // Keeps only the name=value part in front of the attributes, which is what a Cookie header
    // takes. The client stores no cookies, so each request below passes it by hand.
    const std::string cookie = setCookie.substr(0, setCookie.find(';'));
    // Someone who obtains the cookie does not thereby hold the token that opens the control API.
    EXPECT_EQ(cookie.find(server->ControlToken()), std::string::npos) << "the cookie is not the token";

    const httplib::Result page = client->Get("/dashboard", {{"Cookie", cookie}});
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("/dashboard/dashboard.js"), std::string::npos);
    const httplib::Result data = client->Get("/dashboard/api/funnel?game=1001", {{"Cookie", cookie}});
    ASSERT_TRUE(data);
    EXPECT_EQ(data->status, 200);
    // Sent with a valid login, so the answers are about the request itself: an unreadable game id
    // gives 400 and an unknown data set 404.
    EXPECT_EQ(client->Get("/dashboard/api/funnel?game=x", {{"Cookie", cookie}})->status, 400);
    EXPECT_EQ(client->Get("/dashboard/api/nothing?game=1001", {{"Cookie", cookie}})->status, 404);

    const httplib::Result logout = client->Post("/dashboard/logout", {{"Cookie", cookie}}, "", "text/plain");
    ASSERT_TRUE(logout);
    EXPECT_EQ(logout->status, 303);
    // The old cookie is sent again on purpose. Logging out has to end the login on the server, not
    // just make the browser forget it.
    EXPECT_EQ(client->Get("/dashboard/api/funnel?game=1001", {{"Cookie", cookie}})->status, 401);

    // The script and style carry no data; the page needs them before any login.
    for (const char* asset : {"/dashboard/dashboard.js", "/dashboard/dashboard.css"}) {
        SCOPED_TRACE(asset);
        const httplib::Result result = client->Get(asset);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        // The lower bound on the size tells a real asset from an empty or stub answer that also
        // has status 200.
        EXPECT_GT(result->body.size(), 1000U);
    }
}

} // namespace
} // namespace gmdev::test
