/*
 * Checks the dev server's HTTP control API from the outside, with a server started for each test.
 * Calls under /control go through an HTTPS client and carry the control token, while game requests
 * take the usual posting helpers. A change made by a control call is then confirmed by another
 * route: a game request that now answers differently, the server object's own accessors or a later
 * control call. Faults, games and the clock must be set before the game request that is to show
 * them, so the order of the steps within a test matters.
 */
#include "DevServerFixture.h"

#include "gmdev/Endpoints.h"

namespace gmdev::test {
namespace {

using Json = nlohmann::json;

// Reads the token from the running server, so the header fits the instance under test and no
// secret is written down in the tests.
httplib::Headers TokenHeader(const DevServer& server) {
    return {{"X-Control-Token", server.ControlToken()}};
}

TEST_F(DevServerTest, ControlApiRequiresTheToken) {
    auto server = StartServer();
    auto client = TrustingClient(*server);
    struct Case {
        const char* name;
        httplib::Headers headers;
    };
    // The wrong token has 64 characters of the wrong value. The short one is a true prefix of the
    // real token, so a comparison that stopped at the shorter length would let it in. The last
    // case covers the second header form, which is accepted further down when it carries the real
    // token.
    const std::vector<Case> cases = {
        {"no token", {}},
        {"wrong token", {{"X-Control-Token", std::string(64, '0')}}},
        {"short token", {{"X-Control-Token", server->ControlToken().substr(0, 8)}}},
        {"wrong bearer", {{"Authorization", "Bearer nope"}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const httplib::Result list = client->Get("/control/requests", test.headers);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->status, 401);
        // The body is a well-formed fault, so the 401 can only come from the credentials. With "*"
        // as endpoint, an installed fault would also hit the handshake after the loop.
        const httplib::Result fault =
            client->Post("/control/faults", test.headers, R"({"endpoint":"*","kind":"http500"})", "application/json");
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->status, 401);
    }
    EXPECT_EQ(PostJson(*server, "initialize", WithCredentials({{"deviceId", "d"}}))["ServerReturnCode"], 0)
        << "refused control calls installed no fault";

    // The same token is accepted as a bearer token, so clients can use either header.
    const httplib::Result bearer =
        client->Get("/control/players", {{"Authorization", "Bearer " + server->ControlToken()}});
    ASSERT_TRUE(bearer);
    EXPECT_EQ(bearer->status, 200);
}

TEST_F(DevServerTest, ControlApiShowsWhatTheServerHolds) {
    auto server = StartServer();
    // The handshake answers the player id as a number; it becomes text here because form fields
    // are strings.
    const std::string playerId = std::to_string(Initialize(*server, "device-a")["playerId"].get<std::int64_t>());
    PostJson(*server, "updatePlayerProgress",
             WithCredentials({{"playerId", playerId},
                              {"progress", R"([{"stepName":"L001","stepCount":1,"stepDuration":12,"status":1}])"}}));
    auto client = TrustingClient(*server);

    const httplib::Result requests = client->Get("/control/requests?endpoint=initialize", TokenHeader(*server));
    ASSERT_TRUE(requests);
    ASSERT_EQ(requests->status, 200);
    const Json list = Json::parse(requests->body)["requests"];
    // The log also holds the updatePlayerProgress request sent above, so exactly one entry shows
    // that the endpoint filter works.
    ASSERT_EQ(list.size(), 1U);
    EXPECT_EQ(list[0]["endpoint"], "initialize");
    // Fields are listed as [name, value] pairs in a fixed order, and the position is part of the
    // check. The secret is replaced by a marker before anyone can read it back, while deviceId
    // stays readable.
    EXPECT_EQ(list[0]["fields"][1], Json::parse(R"(["secretKey","<redacted>"])"));
    EXPECT_EQ(list[0]["fields"][5], Json::parse(R"(["deviceId","device-a"])"));

    const httplib::Result progress = client->Get("/control/progress", TokenHeader(*server));
    ASSERT_TRUE(progress);
    const Json records = Json::parse(progress->body)["progress"];
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0]["stepName"], "L001");
    EXPECT_EQ(records[0]["stepDuration"], 12);

    const httplib::Result players = client->Get("/control/players", TokenHeader(*server));
    ASSERT_TRUE(players);
    EXPECT_EQ(Json::parse(players->body)["players"][0]["deviceId"], "device-a");

    const httplib::Result cleared = client->Post("/control/clear", TokenHeader(*server), "", "application/json");
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->status, 200);
    // Asks the server object instead of the control API, so the check does not lean on the
    // interface under test.
    EXPECT_TRUE(server->Received().empty());
}

TEST_F(DevServerTest, ControlApiReleasesHeldRequests) {
    auto server = StartServer();
    auto client = TrustingClient(*server);
    const httplib::Result set = client->Post("/control/faults", TokenHeader(*server),
                                             R"({"endpoint":"initialize","kind":"hold","count":1})", "application/json");
    ASSERT_TRUE(set);
    ASSERT_EQ(set->status, 200) << set->body;
    // A held request gets no answer until it is released. Posted from this thread it would block
    // before the release call below could be made.
    auto pending = PostInBackground(*server, "initialize", WithCredentials({{"deviceId", "d"}}));
    // The request arrives on another thread. Releasing before it is held would find nothing to let
    // go, so wait until the server counts it.
    ASSERT_TRUE(WaitUntil([&] { return server->HeldCount(Endpoints::Initialize) == 1; }));

    const httplib::Result unnamed = client->Post("/control/release", TokenHeader(*server), "", "application/json");
    ASSERT_TRUE(unnamed);
    // A release must name its endpoint. The refused call must also leave the request held, which
    // the count of 1 from the next release confirms.
    EXPECT_EQ(unnamed->status, 400);
    const httplib::Result released =
        client->Post("/control/release?endpoint=initialize", TokenHeader(*server), "", "application/json");
    ASSERT_TRUE(released);
    EXPECT_EQ(Json::parse(released->body)["released"], 1);
    const httplib::Result answer = pending.get();
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(Json::parse(answer->body)["ServerReturnCode"], 0);
}

TEST_F(DevServerTest, ControlApiSwitchesFaultsGamesAndTheClock) {
    auto server = StartServer();
    auto client = TrustingClient(*server);

    const httplib::Result set = client->Post("/control/faults", TokenHeader(*server),
                                             R"({"endpoint":"initialize","kind":"returnCode","returnCode":5,"count":2})",
                                             "application/json");
    ASSERT_TRUE(set);
    ASSERT_EQ(set->status, 200) << set->body;
    const httplib::Result listed = client->Get("/control/faults", TokenHeader(*server));
    ASSERT_TRUE(listed);
    EXPECT_EQ(Json::parse(listed->body)["faults"][0]["count"], 2);
    // The fault has count 2 and only this handshake uses it, so one use is left when it is deleted
    // below. The later return code 0 therefore comes from the deletion and not from a fault that
    // ran out.
    EXPECT_EQ(PostJson(*server, "initialize", WithCredentials({{"deviceId", "d"}}))["ServerReturnCode"], 5);

    const httplib::Result bad =
        client->Post("/control/faults", TokenHeader(*server), R"({"endpoint":"initialize","kind":"explode"})",
                     "application/json");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);

    const httplib::Result removed = client->Delete("/control/faults?endpoint=initialize", TokenHeader(*server));
    ASSERT_TRUE(removed);
    EXPECT_EQ(PostJson(*server, "initialize", WithCredentials({{"deviceId", "d"}}))["ServerReturnCode"], 0);

    const httplib::Result game = client->Post(
        "/control/games", TokenHeader(*server),
        R"({"id":3003,"secretKey":"third-key","gameSettings":{"trackProgress":false},"settings":null,"qualitySetting":4})",
        "application/json");
    ASSERT_TRUE(game);
    ASSERT_EQ(game->status, 200) << game->body;
    const httplib::Result clock =
        client->Post("/control/server-time", TokenHeader(*server), R"({"unixMs":1704067200000})", "application/json");
    ASSERT_TRUE(clock);
    ASSERT_EQ(clock->status, 200);

    // Uses the id and key that were just added, so return code 0 also shows that a new game can
    // log in without a restart.
    const Json answer = PostJson(*server, "initialize", WithCredentials({{"deviceId", "d"}}, 3003, "third-key"));
    EXPECT_EQ(answer["ServerReturnCode"], 0);
    EXPECT_EQ(answer["gameSettings"], R"({"trackProgress":false})");
    // A setting stored as null leaves its key out of the answer instead of sending null.
    // gameSettings, in contrast, arrives as JSON text inside a string.
    EXPECT_FALSE(answer.contains("settings"));
    EXPECT_EQ(answer["qualitySetting"], 4);
    // 1704067200000 is midnight UTC on 2024-01-01. The comparison is exact to the millisecond, so
    // the clock must stand at the given time and not run on from it.
    EXPECT_EQ(answer["serverTime"], 1704067200000);
}

} // namespace
} // namespace gmdev::test
