/*
 * Exercises the dev server from outside: each test starts one in the fixture's data folder, sends
 * form posts over HTTPS, and compares the JSON answers with what the server's query methods report
 * afterwards. Refusals by the game logic arrive as HTTP 200 with a nonzero ServerReturnCode, so
 * status and return code are checked separately. Faults set through SetFault change or hold later
 * answers, and tests that hold requests wait on HeldCount or Received rather than sleeping. Data
 * in the folder outlives a server object, which the restart tests rely on and which is why a
 * second, unrelated server needs a folder of its own.
 */
#include "DevServerFixture.h"

#include "gmdev/Endpoints.h"
#include "gmdev/ReturnCode.h"

#include <sys/stat.h>

#include <fstream>
#include <set>
#include <sstream>

namespace gmdev::test {
namespace {

using Json = nlohmann::json;

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as an empty
// string, so a missing file shows up as a mismatch and not as an error of its own.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The JSON answers carry plain numbers, so the enum is converted once here for the comparisons.
int Code(ReturnCode code) {
    return static_cast<int>(code);
}

// Covers a whole life cycle on one object: start, stop, a second stop, and a new start that still
// answers a handshake.
TEST_F(DevServerTest, StartsOnAFreeLoopbackPortAndReportsIt) {
    auto server = StartServer();
    ASSERT_TRUE(server->IsRunning());
    EXPECT_GT(server->Port(), 0);
    EXPECT_EQ(server->BaseUrl(), "https://127.0.0.1:" + std::to_string(server->Port()) + "/tracker");
    EXPECT_EQ(server->CaFile(), _dataDir / "cert.pem");
    EXPECT_EQ(server->ControlToken().size(), 64U);

    struct stat keyStat {};
    ASSERT_EQ(::stat((_dataDir / "key.pem").c_str(), &keyStat), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions. 0600 means that
    // only the owner can read or write the private key, and the same is asked of the control token
    // below.
    EXPECT_EQ(keyStat.st_mode & 0777U, 0600U);
    struct stat tokenStat {};
    ASSERT_EQ(::stat((_dataDir / "control-token").c_str(), &tokenStat), 0);
    EXPECT_EQ(tokenStat.st_mode & 0777U, 0600U);
    EXPECT_EQ(ReadFile(_dataDir / "control-token"), server->ControlToken());

    server->Stop();
    EXPECT_FALSE(server->IsRunning());
    // Stopping a server that is already stopped has to be harmless, and the start below must still
    // work after it.
    server->Stop();

    // The same object starts again on the same data.
    const Result<int> again = server->Start();
    ASSERT_TRUE(again.HasValue()) << again.Error();
    EXPECT_EQ(Initialize(*server, "device-a")["ServerReturnCode"], 0);
}

// A second server is given the port that the first one holds. Its start must fail with a message
// that contains the port number, and the first must go on answering.
TEST_F(DevServerTest, ReportsAPortInUse) {
    auto first = StartServer();
    // Both servers share the data folder here, so the port is the only setting in which this
    // config differs from that of the first server.
    DevServerConfig config = Config();
    config.port = first->Port();
    DevServer second(config);
    const Result<int> started = second.Start();
    EXPECT_FALSE(started.HasValue());
    EXPECT_NE(started.Error().find(std::to_string(first->Port())), std::string::npos) << started.Error();
    EXPECT_FALSE(second.IsRunning());
    EXPECT_EQ(Initialize(*first, "device-a")["ServerReturnCode"], 0);
}

TEST_F(DevServerTest, InitializeKeepsPlayerIdsAndGroupsAcrossARestart) {
    // Declared outside the inner block because the first server, but not its answers, has to be
    // gone before the second one starts.
    Json firstA;
    Json firstB;
    std::string certificate;
    {
        // The block's end destroys this server, so the next one can only know the players, groups
        // and certificate from the data folder.
        auto server = StartServer();
        firstA = Initialize(*server, "device-a");
        firstB = Initialize(*server, "device-b");
        certificate = ReadFile(server->CaFile());
    }
    ASSERT_TRUE(firstA["playerId"].is_number_integer());
    ASSERT_TRUE(firstB["playerId"].is_number_integer());
    EXPECT_NE(firstA["playerId"], firstB["playerId"]);
    // Zero is not a valid player id in an answer, apart from the two ids having to differ.
    EXPECT_NE(firstA["playerId"].get<std::int64_t>(), 0);

    auto restarted = StartServer();
    EXPECT_EQ(ReadFile(restarted->CaFile()), certificate) << "the certificate is reused";
    const Json againA = Initialize(*restarted, "device-a");
    const Json againB = Initialize(*restarted, "device-b");
    EXPECT_EQ(againA["playerId"], firstA["playerId"]);
    EXPECT_EQ(againB["playerId"], firstB["playerId"]);
    EXPECT_EQ(againA["abTestGroup"], firstA["abTestGroup"]);
    EXPECT_EQ(againB["abTestGroup"], firstB["abTestGroup"]);
    EXPECT_EQ(restarted->Players().size(), 2U);
    // Two handshakes before the restart and two after it make four: request records are kept in
    // the data folder as well. The player count stays at two because known device ids do not
    // create new players.
    EXPECT_EQ(restarted->Received(Endpoints::Initialize).size(), 4U);
}

TEST_F(DevServerTest, InitializeAnswersWithTheConfiguredGame) {
    auto server = StartServer();
    // A fixed server time makes the answer exact. The value is in milliseconds: 86,400,000 is one
    // day after the epoch, too large for a 32-bit count of microseconds but well within a 64-bit
    // integer.
    server->SetServerTime(86'400'000);
    const Json answer = Initialize(*server, "device-a");

    EXPECT_EQ(answer["ServerReturnCode"], 0);
    EXPECT_TRUE(answer["playerId"].is_number_integer());
    EXPECT_EQ(answer["abTestId"], 3);
    ASSERT_TRUE(answer["abTestGroup"].is_number_integer());
    // Groups count from 1, so the two weights of the 50/50 split allow 1 or 2. Which one a device
    // gets is left open here; the player record below must only agree with the answer.
    EXPECT_TRUE(answer["abTestGroup"] == 1 || answer["abTestGroup"] == 2);
    ASSERT_TRUE(answer["gameSettings"].is_string());
    // The settings travel as a string that itself holds JSON. Parsing both sides compares the
    // content, so spacing and key order do not matter.
    EXPECT_EQ(Json::parse(answer["gameSettings"].get<std::string>()),
              Json::parse(R"({"trackProgress":true,"liveTuneEnabled":true,"appStoreId":"com.example.test"})"));
    ASSERT_TRUE(answer["settings"].is_string());
    EXPECT_EQ(Json::parse(answer["settings"].get<std::string>()),
              Json::parse(R"({"idfaAuthenticationOnInitialize":false,"speed":1.5})"));
    EXPECT_EQ(answer["serverTime"], 86'400'000);
    // The config holds the quality setting as JSON text, so "7" arrives as a number and not as a
    // string.
    EXPECT_EQ(answer["qualitySetting"], 7);

    const std::vector<PlayerRecord> players = server->Players();
    ASSERT_EQ(players.size(), 1U);
    EXPECT_EQ(players[0].deviceId, "device-a");
    EXPECT_EQ(players[0].abTestId, 3);
    EXPECT_EQ(players[0].abTestGroup, answer["abTestGroup"].get<int>());
}

// Absent options must be missing from the answer altogether, not sent as null or as zero. The game
// settings are the exception: they still arrive, as the text of an empty object.
TEST_F(DevServerTest, InitializeLeavesOutWhatTheGameDoesNotConfigure) {
    auto server = StartServer();
    GameConfig bare;
    bare.id = 2002;
    bare.secretKey = "bare-game-key";
    bare.remoteSettingsJson = std::nullopt;
    // The raw string includes the quotes, which makes it JSON text for a string. Together with the
    // 7 of the standard test game, this shows that the value's JSON type is passed on.
    bare.qualitySettingJson = R"("abc")";
    // The game is added while the server runs, and the request below must find it without a
    // restart.
    server->UpsertGame(bare);
    // Without a fixed time the server reports the current clock, which is why the check below
    // allows a range.
    server->SetServerTime(std::nullopt);

    const Json answer = PostJson(*server, "initialize", WithCredentials({{"deviceId", "d"}}, 2002, "bare-game-key"));
    EXPECT_EQ(answer["ServerReturnCode"], 0);
    EXPECT_FALSE(answer.contains("abTestId"));
    EXPECT_FALSE(answer.contains("abTestGroup"));
    EXPECT_FALSE(answer.contains("settings"));
    EXPECT_EQ(answer["gameSettings"], "{}");
    EXPECT_EQ(answer["qualitySetting"], "abc");
    ASSERT_TRUE(answer["serverTime"].is_number_integer());
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // Both values are milliseconds, so 60,000 leaves a minute either way for a slow run. The
    // doubles are exact here, since present-day times in milliseconds are far below 2 to the power
    // of 53.
    EXPECT_NEAR(static_cast<double>(answer["serverTime"].get<std::int64_t>()), static_cast<double>(now), 60'000.0);
}

// Each form has one thing wrong with it, so the return code shows which check refused it. A wrong
// or missing key, an unknown or unreadable game id and a missing device id give three different
// codes.
TEST_F(DevServerTest, RefusesUnknownGamesAndWrongKeys) {
    struct Case {
        const char* name;
        Form form;
        int expected;
    };
    // The forms without a key or game id are written out in full, because WithCredentials would
    // add the field that has to be missing. In "10x" the leading digits must not be accepted as a
    // number: the whole id is refused as an unknown game.
    const std::vector<Case> cases = {
        {"wrong key", WithCredentials({{"deviceId", "d"}}, GameId, "not-the-key"), Code(ReturnCode::WrongSecretKey)},
        {"key of another length", WithCredentials({{"deviceId", "d"}}, GameId, "k"), Code(ReturnCode::WrongSecretKey)},
        {"missing key", {{"clientApiVersion", "1.2"}, {"gameId", "1001"}, {"deviceId", "d"}},
         Code(ReturnCode::WrongSecretKey)},
        {"unknown game", WithCredentials({{"deviceId", "d"}}, 4242), Code(ReturnCode::UnknownGame)},
        {"game id not a number",
         {{"clientApiVersion", "1.2"}, {"secretKey", SecretKey}, {"gameId", "10x"}, {"deviceId", "d"}},
         Code(ReturnCode::UnknownGame)},
        {"missing game id", {{"clientApiVersion", "1.2"}, {"secretKey", SecretKey}, {"deviceId", "d"}},
         Code(ReturnCode::UnknownGame)},
        {"missing device id", WithCredentials({}), Code(ReturnCode::InvalidRequest)},
    };
    auto server = StartServer();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // PostJson also expects HTTP 200, so a refusal must show only in the return code.
        const Json answer = PostJson(*server, "initialize", test.form);
        EXPECT_EQ(answer["ServerReturnCode"], test.expected);
        EXPECT_FALSE(answer.contains("playerId"));
    }
    EXPECT_TRUE(server->Players().empty()) << "refused handshakes create no player";

    // The same checks guard every other endpoint.
    const Json progress = PostJson(*server, "updatePlayerProgress",
                                   WithCredentials({{"playerId", "1"}, {"progress", "[]"}}, GameId, "wrong"));
    EXPECT_EQ(progress["ServerReturnCode"], Code(ReturnCode::WrongSecretKey));
    const std::vector<ReceivedRequest> received = server->Received();
    // Refused requests are recorded too: the seven cases plus the progress report make eight. The
    // first record is the wrong key, hence not authenticated.
    ASSERT_EQ(received.size(), cases.size() + 1);
    EXPECT_FALSE(received[0].authenticated);
}

// Sends one valid report to each listed endpoint and checks the raw request record after each,
// then the data the server drew from the reports. The handshake comes first because most of the
// reports name its player.
TEST_F(DevServerTest, StoresEveryEndpointAndShowsItThroughQueries) {
    auto server = StartServer();
    const std::string playerId = std::to_string(Initialize(*server, "device-a")["playerId"].get<std::int64_t>());

    struct Case {
        std::string endpoint;
        Form fields;
    };
    // The order matters for one pair: updateSessionDataSuccess confirms the key that
    // updateSessionData has just delivered. That key is the player id followed by _1704067200,
    // built the same way in both places.
    const std::vector<Case> cases = {
        {"updatePlayerProgress",
         {{"playerId", playerId},
          {"progress", R"([{"stepName":"GameStart","stepCount":1,"stepDuration":42,"status":1},)"
                       R"({"stepName":"L007","stepCount":3,"stepDuration":95,"status":0}])"}}},
        {"updateSession",
         {{"playerId", playerId}, {"duration", "61"}, {"rewardedWatched", "0"}, {"interstitialWatched", "0"},
          {"bannerWatched", "0"}, {"estBannerRevenue", "0"}, {"estInterstitialRevenue", "0"},
          {"estRewardedRevenue", "0"}}},
        {"updateSessionData",
         {{"playerId", playerId},
          {"sessionData", R"({"impressionDataList":[{"k":")" + playerId + R"(_1704067200","d":30,"i":"{}"}]})"}}},
        {"updateSessionDataSuccess", {{"keys", playerId + "_1704067200"}}},
        {"payment",
         {{"playerId", playerId}, {"isSubscription", "0"}, {"receipt", "receipt-text"}, {"price", "0.99"},
          {"currency", "EUR"}, {"userInitiated", "1"}}},
        {"updatePlayerAbTestAttributes", {{"playerId", playerId}, {"abTestId", "9"}, {"abTestGroup", "2"}}},
        {"updatePlayerAdvertiserId", {{"playerId", playerId}, {"advertiserId", "ad-id-1"}}},
        {"updatePlayerPushAttributes", {{"playerId", playerId}, {"pushToken", "push-token-1"}}},
        {"updatePlayerAppsFlyerAttributes",
         {{"playerId", playerId},
          {"conversionData", R"({"af_status":"Non-organic","media_source":"ads","campaign":"spring"})"}}},
        {"performance",
         {{"deviceModel", "Test Phone"}, {"deviceOs", "Test OS 1"}, {"qualitySetting", "6"}, {"initialFps", "30"},
          {"finalFps", "55"}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.endpoint);
        const Json answer = PostJson(*server, test.endpoint, WithCredentials(test.fields));
        EXPECT_EQ(answer["ServerReturnCode"], 0);
        const std::vector<ReceivedRequest> received = server->Received(test.endpoint);
        // Each endpoint appears once in the table, so one record is expected. Listing an endpoint
        // twice would break this check on its second turn.
        ASSERT_EQ(received.size(), 1U);
        // Starts with the three fields that WithCredentials puts in front, then grows by the
        // case's own names. Comparing the lists checks the order of the fields as well as their
        // presence.
        std::vector<std::string> expectedNames = {"clientApiVersion", "secretKey", "gameId"};
        for (const auto& [name, value] : test.fields) {
            expectedNames.push_back(name);
            EXPECT_EQ(received[0].Field(name), value);
        }
        EXPECT_EQ(received[0].FieldNames(), expectedNames);
        // The real key must not reach the records; the field stays in place, but its value is
        // replaced.
        EXPECT_EQ(received[0].Field("secretKey"), std::string(RedactedValue));
        EXPECT_TRUE(received[0].authenticated);
        EXPECT_EQ(received[0].httpStatus, 200);
        EXPECT_EQ(received[0].returnCode, 0);
        EXPECT_EQ(received[0].contentType, "application/x-www-form-urlencoded");
        EXPECT_FALSE(received[0].expectContinue);
    }
    // The ten cases and the handshake at the start make eleven requests.
    EXPECT_EQ(server->Received().size(), cases.size() + 1);

    const std::vector<ProgressRecord> progress = server->ProgressRecords();
    // One progress report with two entries becomes two records, in the order of the list. The
    // second one, L007, is checked field by field.
    ASSERT_EQ(progress.size(), 2U);
    EXPECT_EQ(progress[1].stepName, "L007");
    EXPECT_EQ(progress[1].stepCount, 3);
    EXPECT_EQ(progress[1].stepDuration, 95);
    EXPECT_EQ(progress[1].status, 0);
    EXPECT_EQ(std::to_string(progress[1].playerId), playerId);

    const std::vector<SessionDataRecord> sessions = server->SessionData();
    ASSERT_EQ(sessions.size(), 1U);
    EXPECT_EQ(sessions[0].duration, 30);
    // The record was stored by one request and marked as confirmed by a later one, matched through
    // the session key.
    EXPECT_TRUE(sessions[0].confirmed);
    EXPECT_EQ(server->ConfirmedSessionKeys(), std::vector<std::string>{playerId + "_1704067200"});

    const std::vector<PlayerRecord> players = server->Players();
    ASSERT_EQ(players.size(), 1U);
    EXPECT_EQ(players[0].advertiserId, "ad-id-1");
    EXPECT_EQ(players[0].pushToken, "push-token-1");
    // The reported test id, 9, is kept apart from the assigned one, which is 3 in this game's
    // config.
    EXPECT_EQ(players[0].reportedAbTestId, 9);
    EXPECT_EQ(players[0].reportedAbTestGroup, 2);
}

// Sends the same body twice, once in chunks and once with a length and another content type, and
// checks that the records tell the two apart.
TEST_F(DevServerTest, RecordsHowTheBodyWasSent) {
    auto server = StartServer();
    const std::string body = EncodeForm(WithCredentials({{"deviceModel", "Phone"}, {"deviceOs", "OS"}}));
    auto client = TrustingClient(*server);
    // Without a length the client streams the body in chunks.
    const httplib::Result chunked = client->Post(
        "/tracker/performance",
        [&body](std::size_t, httplib::DataSink& sink) {
            // The whole body goes out in one write, and done() marks the end of the stream.
            // Without that call the client would ask for more data and send the body again.
            sink.write(body.data(), body.size());
            sink.done();
            return true;
        },
        "application/x-www-form-urlencoded");
    ASSERT_TRUE(chunked);
    EXPECT_EQ(chunked->status, 200);
    const httplib::Result plain = TrustingClient(*server)->Post("/tracker/performance", body, "text/plain");
    // Only the arrival of an answer is checked for text/plain, not its return code; the test is
    // about the content type in the record.
    ASSERT_TRUE(plain);

    const std::vector<ReceivedRequest> received = server->Received(Endpoints::Performance);
    ASSERT_EQ(received.size(), 2U);
    EXPECT_TRUE(received[0].chunked);
    EXPECT_EQ(received[0].Field("deviceOs"), "OS");
    EXPECT_EQ(received[0].returnCode, 0);
    EXPECT_FALSE(received[1].chunked);
    EXPECT_EQ(received[1].contentType, "text/plain");
}

// Looks at the answers that carry more than a return code: attribution fields, and the list of
// accepted session keys.
TEST_F(DevServerTest, AnswersAttributionAndSessionKeys) {
    auto server = StartServer();
    const std::string playerId = std::to_string(Initialize(*server, "device-a")["playerId"].get<std::int64_t>());
    const Json attribution = PostJson(
        *server, "updatePlayerAppsFlyerAttributes",
        WithCredentials({{"playerId", playerId},
                         {"conversionData", R"({"media_source":"ads","campaign":"spring","af_adset":"g1"})"}}));
    // media_source comes back as refSource, campaign as refCampaign and af_adset as refAdGroup.
    // The report names no creative, so refCreative must be absent and not empty.
    EXPECT_EQ(attribution["refSource"], "ads");
    EXPECT_EQ(attribution["refCampaign"], "spring");
    EXPECT_EQ(attribution["refAdGroup"], "g1");
    EXPECT_FALSE(attribution.contains("refCreative"));

    const Json sessions = PostJson(
        *server, "updateSessionData",
        WithCredentials({{"playerId", playerId},
                         {"sessionData", R"({"impressionDataList":[{"k":"a","d":1,"i":"{}"},{"k":"b","d":2,"i":""}]})"}}));
    // The keys come back in the order of the list. An entry whose "i" is an empty string is
    // accepted like the others.
    EXPECT_EQ(sessions["Keys"], Json::parse(R"(["a","b"])"));
}

// Reports that pass the credential check but have bad content must be refused and must leave
// nothing behind, which the three empty lists at the end confirm.
TEST_F(DevServerTest, RefusesMalformedReportsAndUnknownPlayers) {
    struct Case {
        const char* name;
        std::string endpoint;
        Form fields;
        int expected;
    };
    auto server = StartServer();
    // A real player is needed so that the cases with this id fail on the field under test and not
    // on an unknown player.
    const std::string playerId = std::to_string(Initialize(*server, "device-a")["playerId"].get<std::int64_t>());
    // The incomplete progress entry is valid JSON but has neither duration nor status, so being
    // parsable is not enough. The same goes for session data that is an empty object without its
    // list.
    const std::vector<Case> cases = {
        {"unknown player", "updatePlayerProgress", {{"playerId", "999999"}, {"progress", "[]"}},
         Code(ReturnCode::UnknownPlayer)},
        {"missing player", "updateSession", {{"duration", "5"}}, Code(ReturnCode::InvalidRequest)},
        {"progress not JSON", "updatePlayerProgress", {{"playerId", playerId}, {"progress", "[{"}},
         Code(ReturnCode::InvalidRequest)},
        {"progress entry incomplete", "updatePlayerProgress",
         {{"playerId", playerId}, {"progress", R"([{"stepName":"L001","stepCount":1}])"}},
         Code(ReturnCode::InvalidRequest)},
        {"session data without list", "updateSessionData", {{"playerId", playerId}, {"sessionData", "{}"}},
         Code(ReturnCode::InvalidRequest)},
        {"no keys", "updateSessionDataSuccess", {{"keys", ""}}, Code(ReturnCode::InvalidRequest)},
        {"empty receipt", "payment", {{"playerId", playerId}, {"isSubscription", "0"}, {"receipt", ""}},
         Code(ReturnCode::InvalidRequest)},
        {"group not a number", "updatePlayerAbTestAttributes",
         {{"playerId", playerId}, {"abTestId", "1"}, {"abTestGroup", "x"}}, Code(ReturnCode::InvalidRequest)},
        {"conversion data not JSON", "updatePlayerAppsFlyerAttributes",
         {{"playerId", playerId}, {"conversionData", "none"}}, Code(ReturnCode::InvalidRequest)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Json answer = PostJson(*server, test.endpoint, WithCredentials(test.fields));
        EXPECT_EQ(answer["ServerReturnCode"], test.expected);
    }
    EXPECT_TRUE(server->ProgressRecords().empty());
    EXPECT_TRUE(server->SessionData().empty());
    EXPECT_TRUE(server->ConfirmedSessionKeys().empty());
}

// One row of the fault table: the rule to set and the HTTP status and return code the client must
// then see.
struct FaultCase {
    const char* name;
    Fault fault;
    int status;                     // expected HTTP status
    std::optional<int> returnCode;  // expected "ServerReturnCode", none = body is not JSON
};

// Joins the fixture with the parameter, so each row runs as a separate test with its own data
// folder and server.
class DevServerFaultTest : public DevServerTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DevServerFaultTest, AppliesTheFaultToTheNextRequestOnly) {
    const FaultCase& test = GetParam();
    auto server = StartServer();
    // A copy, because the parameter is constant. The rows leave the count at 0, and setting it to
    // 1 here limits the rule to a single request.
    Fault fault = test.fault;
    fault.count = 1;
    ASSERT_TRUE(server->SetFault(Endpoints::Initialize, fault));

    // Only a lower bound is checked later, since a busy machine can lengthen the wait but not
    // shorten it. A steady clock keeps changes to the system time out of the measurement.
    const auto start = std::chrono::steady_clock::now();
    const httplib::Result result = Post(*server, "initialize", WithCredentials({{"deviceId", "device-a"}}));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, test.status);
    const Json body = Json::parse(result->body, nullptr, false);
    // An HTTP 500 still carries a JSON body with return code -1. Only the malformed body has no
    // expected code, and it must fail to parse.
    if (test.returnCode) {
        ASSERT_TRUE(body.is_object()) << result->body;
        EXPECT_EQ(body["ServerReturnCode"], *test.returnCode);
    } else {
        EXPECT_TRUE(body.is_discarded()) << result->body;
    }
    EXPECT_GE(elapsed, std::chrono::milliseconds(test.fault.delayMs));

    const std::vector<ReceivedRequest> received = server->Received(Endpoints::Initialize);
    ASSERT_EQ(received.size(), 1U);
    EXPECT_EQ(received[0].fault, test.fault.kind);
    EXPECT_EQ(received[0].httpStatus, test.status);
    // Both sides are optional, so for the malformed body this asks that the record holds no return
    // code either.
    EXPECT_EQ(received[0].returnCode, test.returnCode);
    // The delayed request is handled as usual and creates its player. The other kinds answer in
    // place of the handler, so the list stays empty.
    EXPECT_EQ(server->Players().size(), test.fault.kind == FaultKind::Delay ? 1U : 0U)
        << "only a delay lets the request take effect";

    // The rule was for one request: the next one is answered normally.
    const Json next = Initialize(*server, "device-a");
    EXPECT_EQ(next["ServerReturnCode"], 0);
    EXPECT_EQ(server->Received(Endpoints::Initialize).back().fault, FaultKind::None);
}

// The last argument names each test after its row, as in
// Kinds/DevServerFaultTest.AppliesTheFaultToTheNextRequestOnly/http500. The names must be unique
// and made of letters, digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DevServerFaultTest,
    ::testing::Values(FaultCase{"delay", {FaultKind::Delay, 150, -1, 0}, 200, 0},
                      FaultCase{"http500", {FaultKind::Http500, 0, -1, 0}, 500, -1},
                      FaultCase{"malformedBody", {FaultKind::MalformedBody, 0, -1, 0}, 200, std::nullopt},
                      FaultCase{"returnCodeMinusOne", {FaultKind::ReturnCode, 0, -1, 0}, 200, -1},
                      FaultCase{"returnCodeFive", {FaultKind::ReturnCode, 0, 5, 0}, 200, 5},
                      FaultCase{"delayedHttp500", {FaultKind::Http500, 100, -1, 0}, 500, -1}),
    [](const ::testing::TestParamInfo<FaultCase>& param) { return std::string(param.param.name); });

TEST_F(DevServerTest, NoAnswerHoldsTheConnectionUntilTheClientGivesUp) {
    auto server = StartServer();
    // Held up to the hold limit (20 s), far beyond the client's 300 ms however slow the machine.
    ASSERT_TRUE(server->SetFault(Endpoints::Initialize, {FaultKind::NoAnswer, 0, -1, 1}));

    const httplib::Result result = Post(*server, "initialize", WithCredentials({{"deviceId", "device-a"}}),
                                        std::chrono::milliseconds(300));
    EXPECT_FALSE(result);
    // A read error shows that the connection was made and the client then ran out of patience; a
    // failed connection would give another error.
    EXPECT_EQ(result.error(), httplib::Error::Read);

    // Can be read straight away, because a request without an answer is recorded when it is held
    // and not when the connection ends. Status 0 and the missing return code say that nothing was
    // sent.
    const std::vector<ReceivedRequest> received = server->Received(Endpoints::Initialize);
    ASSERT_EQ(received.size(), 1U);
    EXPECT_EQ(received[0].fault, FaultKind::NoAnswer);
    EXPECT_EQ(received[0].httpStatus, 0);
    EXPECT_FALSE(received[0].returnCode.has_value());
}

// A connection held without an answer (recorded at once) and a request held for release (recorded
// once answered) both end when the server stops, without taking effect.
TEST_F(DevServerTest, StopEndsAHeldRequestAtOnce) {
    for (const FaultKind kind : {FaultKind::NoAnswer, FaultKind::Hold}) {
        SCOPED_TRACE(std::string(FaultKindName(kind)));
        auto server = StartServer();
        // The rule is set for any endpoint, yet the held request is counted under the endpoint it
        // was sent to.
        ASSERT_TRUE(server->SetFault(Endpoints::Any, {kind, 0, -1, 0}));
        auto pending = PostInBackground(*server, "initialize", WithCredentials({{"deviceId", "device-a"}}));
        // The two kinds become visible in different ways: Hold raises the held count, while
        // NoAnswer adds a record. Waiting for either one ensures that the request has reached the
        // server before Stop is called.
        ASSERT_TRUE(WaitUntil([&] {
            return server->HeldCount(Endpoints::Initialize) == 1 || !server->Received(Endpoints::Initialize).empty();
        }));

        const auto start = std::chrono::steady_clock::now();
        server->Stop();
        // Well below the 20 s hold limit, with room for a loaded machine to join the workers.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        const httplib::Result result = pending.get();
        // The client may find the connection closed or receive a 503; both count as an ended
        // request.
        EXPECT_TRUE(!result || result->status == 503);
        // Both rounds use the same data folder, so a player stored in the first round could also
        // show up in the second.
        EXPECT_TRUE(server->Players().empty());
    }
}

TEST_F(DevServerTest, HoldKeepsRequestsUntilReleasedThenAnswersThemNormally) {
    auto server = StartServer();
    // The count of 2 covers exactly the two requests below.
    ASSERT_TRUE(server->SetFault(Endpoints::Initialize, {FaultKind::Hold, 0, -1, 2}));
    auto first = PostInBackground(*server, "initialize", WithCredentials({{"deviceId", "device-a"}}));
    auto second = PostInBackground(*server, "initialize", WithCredentials({{"deviceId", "device-b"}}));
    // Both must be held before the release. ReleaseHeld frees what is waiting at that moment, so a
    // request arriving later would stay held and the expected 2 would not be reached.
    ASSERT_TRUE(WaitUntil([&] { return server->HeldCount(Endpoints::Initialize) == 2; }));
    EXPECT_TRUE(server->Received(Endpoints::Initialize).empty()) << "a held request is stored once it is answered";
    // Releasing another endpoint must return 0 and leave both requests waiting.
    EXPECT_EQ(server->ReleaseHeld(Endpoints::Payment), 0U);

    EXPECT_EQ(server->ReleaseHeld(Endpoints::Initialize), 2U);
    // Pointers are used because a future cannot be copied into the list.
    for (auto* pending : {&first, &second}) {
        const httplib::Result result = pending->get();
        ASSERT_TRUE(result) << httplib::to_string(result.error());
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(Json::parse(result->body)["ServerReturnCode"], 0);
    }
    EXPECT_EQ(server->HeldCount(Endpoints::Initialize), 0U);
    EXPECT_EQ(server->Received(Endpoints::Initialize).size(), 2U);
    EXPECT_EQ(server->Players().size(), 2U) << "a released request takes effect";
}

TEST_F(DevServerTest, FaultsCanTargetEveryEndpointAndBeCleared) {
    auto server = StartServer();
    EXPECT_FALSE(server->SetFault("noSuchEndpoint", {FaultKind::Http500, 0, -1, 0}));
    // A count of 0 sets no limit: the rule answers both the handshake and the performance report
    // below, and lasts until it is cleared.
    ASSERT_TRUE(server->SetFault(Endpoints::Any, {FaultKind::ReturnCode, 0, 5, 0}));
    // A rule for one endpoint takes precedence over the general one, so payment gives HTTP 500
    // while the others give return code 5.
    ASSERT_TRUE(server->SetFault(Endpoints::Payment, {FaultKind::Http500, 0, -1, 0}));

    EXPECT_EQ(PostJson(*server, "initialize", WithCredentials({{"deviceId", "d"}}))["ServerReturnCode"], 5);
    EXPECT_EQ(PostJson(*server, "performance", WithCredentials({}))["ServerReturnCode"], 5);
    const httplib::Result payment = Post(*server, "payment", WithCredentials({{"playerId", "1"}}));
    ASSERT_TRUE(payment);
    EXPECT_EQ(payment->status, 500);

    // Removes only the general rule. The payment rule goes with ClearFaults.
    server->ClearFault(Endpoints::Any);
    EXPECT_EQ(PostJson(*server, "initialize", WithCredentials({{"deviceId", "d"}}))["ServerReturnCode"], 0);
    server->ClearFaults();
    const httplib::Result paymentAgain = Post(*server, "payment", WithCredentials({{"playerId", "1"}}));
    ASSERT_TRUE(paymentAgain);
    // Only the HTTP status is checked, since this form has no receipt and the point is that the
    // 500 is gone.
    EXPECT_EQ(paymentAgain->status, 200);
}

// Tries two clients that verify against the wrong certificates and expects both to fail in the TLS
// handshake, before any form is sent.
TEST_F(DevServerTest, ClientThatDoesNotTrustTheCertificateCannotConnect) {
    auto server = StartServer();

    // The system store does not hold the self-signed certificate.
    httplib::SSLClient systemTrust("127.0.0.1", server->Port());
    systemTrust.enable_server_certificate_verification(true);
    systemTrust.set_connection_timeout(std::chrono::seconds(5));
    const httplib::Result first =
        systemTrust.Post("/tracker/initialize", EncodeForm(WithCredentials({{"deviceId", "d"}})),
                         "application/x-www-form-urlencoded");
    EXPECT_FALSE(first);
    EXPECT_EQ(first.error(), httplib::Error::SSLServerVerification);

    // Nor does another server's certificate vouch for this one.
    std::string otherDir = (std::filesystem::temp_directory_path() / "gmdev-other-XXXXXX").string();
    // The other server needs its own folder: in the shared one it would reuse the first server's
    // certificate, and the client below would then connect.
    ASSERT_NE(::mkdtemp(otherDir.data()), nullptr);
    {
        // The block stops the other server before its folder is removed.
        DevServerConfig otherConfig = Config();
        otherConfig.dataDir = otherDir;
        DevServer other(otherConfig);
        ASSERT_TRUE(other.Start().HasValue());
        // Connects to the first server's port while trusting the other server's certificate, which
        // is the mismatch under test.
        httplib::SSLClient wrongTrust("127.0.0.1", server->Port());
        wrongTrust.set_ca_cert_path(other.CaFile().c_str());
        wrongTrust.enable_server_certificate_verification(true);
        const httplib::Result second =
            wrongTrust.Post("/tracker/initialize", EncodeForm(WithCredentials({{"deviceId", "d"}})),
                            "application/x-www-form-urlencoded");
        EXPECT_FALSE(second);
        EXPECT_EQ(second.error(), httplib::Error::SSLServerVerification);
    }
    std::filesystem::remove_all(otherDir);

    // No request was recorded, so both clients were stopped before HTTP began. The handshake that
    // follows shows that the server still serves a client with the right certificate.
    EXPECT_TRUE(server->Received().empty());
    EXPECT_EQ(PostJson(*server, "initialize", WithCredentials({{"deviceId", "d"}}))["ServerReturnCode"], 0);
}

// Players and request records are separate: after the records are cleared, the same device must
// still get its old player id, and the count of requests starts again from zero.
TEST_F(DevServerTest, ClearRecordsForgetsRequestsButKeepsPlayers) {
    auto server = StartServer();
    const Json first = Initialize(*server, "device-a");
    server->ClearRecords();
    EXPECT_TRUE(server->Received().empty());
    EXPECT_EQ(server->Players().size(), 1U);
    EXPECT_EQ(Initialize(*server, "device-a")["playerId"], first["playerId"]);
    EXPECT_EQ(server->Received().size(), 1U);
}

// Each case spoils one setting of a config that is otherwise valid. The constructor accepts it,
// and the refusal comes from Start, which must leave the server not running.
TEST_F(DevServerTest, RejectsABadConfiguration) {
    struct Case {
        const char* name;
        std::function<void(DevServerConfig&)> change;
    };
    // Ports end at 65535, so 70000 cannot be used. A split of 0 and 0 has no weight in total, so
    // no group could be drawn from it.
    const std::vector<Case> cases = {
        {"no data folder", [](DevServerConfig& c) { c.dataDir.clear(); }},
        {"game id 0", [](DevServerConfig& c) { c.games[0].id = 0; }},
        {"empty key", [](DevServerConfig& c) { c.games[0].secretKey.clear(); }},
        {"duplicate game", [](DevServerConfig& c) { c.games.push_back(c.games[0]); }},
        {"split without weight", [](DevServerConfig& c) { c.games[0].abTest->split = {0, 0}; }},
        {"port out of range", [](DevServerConfig& c) { c.port = 70000; }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Built anew for each case, so that one case's change does not carry over to the next.
        DevServerConfig config = Config();
        test.change(config);
        DevServer server(config);
        const Result<int> started = server.Start();
        EXPECT_FALSE(started.HasValue());
        EXPECT_FALSE(server.IsRunning());
    }
}

} // namespace
} // namespace gmdev::test
