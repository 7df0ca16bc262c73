/*
 * Gives each test its own data folder and a running DevServer, and talks to that server through
 * real HTTPS requests. Config builds settings on the folder made by SetUp, StartServer runs them,
 * and a Form then passes through WithCredentials and EncodeForm into Post, which opens a new
 * TrustingClient for it. PostJson and Initialize add decoding and checks on top of Post, while
 * PostInBackground runs it on another thread.
 */
#include "DevServerFixture.h"

#include <cstdlib>
#include <thread>

namespace gmdev::test {

std::string EncodeForm(const Form& fields) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    const auto encode = [](const std::string& text, std::string& out) {
        for (const char c : text) {
            // Goes through unsigned char because isalnum is undefined for negative values and the
            // shift below must yield 0 to 15. A slash, 0x2F, becomes %2F, and a space becomes %20,
            // not a plus sign.
            const auto byte = static_cast<unsigned char>(c);
            if (std::isalnum(byte) != 0 || c == '-' || c == '_' || c == '.' || c == '~') {
                out.push_back(c);
            } else {
                out.push_back('%');
                out.push_back(Hex[byte >> 4U]);
                out.push_back(Hex[byte & 0x0FU]);
            }
        }
    };
    std::string body;
    for (const auto& [name, value] : fields) {
        // The body is empty only before the first field, since even a nameless field leaves its
        // equals sign.
        if (!body.empty()) {
            body.push_back('&');
        }
        encode(name, body);
        body.push_back('=');
        encode(value, body);
    }
    return body;
}

Form WithCredentials(Form extra, std::int64_t gameId, const std::string& secretKey) {
    Form form = {{"clientApiVersion", "1.2"}, {"secretKey", secretKey}, {"gameId", std::to_string(gameId)}};
    form.insert(form.end(), extra.begin(), extra.end());
    return form;
}

void DevServerTest::SetUp() {
    // mkdtemp overwrites the six X characters in place, hence the writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "gmdev-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    _dataDir = pattern;
}

void DevServerTest::TearDown() {
    // The error_code overload does not throw, so a failed clean-up does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(_dataDir, ignored);
}

DevServerConfig DevServerTest::Config() const {
    DevServerConfig config;
    config.dataDir = _dataDir;
    config.logRequests = false;
    // Longer than the 5 s read timeout of an ordinary client but shorter than the 60 s of
    // PostInBackground, so a held background request ends on the server's side first.
    config.holdLimit = std::chrono::seconds(20);
    GameConfig game;
    game.id = GameId;
    game.secretKey = SecretKey;
    game.gameSettingsJson = R"({"trackProgress":true,"liveTuneEnabled":true,"appStoreId":"com.example.test"})";
    game.remoteSettingsJson = R"({"idfaAuthenticationOnInitialize":false,"speed":1.5})";
    game.abTest = AbTestConfig{3, {50, 50}};
    game.qualitySettingJson = "7";
    config.games.push_back(game);
    return config;
}

std::unique_ptr<DevServer> DevServerTest::StartServer(DevServerConfig config) {
    auto server = std::make_unique<DevServer>(std::move(config));
    const Result<int> started = server->Start();
    // A non-fatal check, as the ASSERT macros cannot be used in a function that returns a value.
    // The server is returned even when the start failed.
    EXPECT_TRUE(started.HasValue()) << started.Error();
    return server;
}

std::unique_ptr<httplib::SSLClient> DevServerTest::TrustingClient(const DevServer& server) {
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", server.Port());
    client->set_ca_cert_path(server.CaFile().c_str());
    client->enable_server_certificate_verification(true);
    client->set_connection_timeout(std::chrono::seconds(5));
    client->set_read_timeout(std::chrono::seconds(5));
    return client;
}

bool DevServerTest::WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

httplib::Result DevServerTest::Post(const DevServer& server, const std::string& endpoint, const Form& form,
                                    std::chrono::milliseconds readTimeout) {
    auto client = TrustingClient(server);
    client->set_read_timeout(readTimeout);
    return client->Post(("/tracker/" + endpoint).c_str(), EncodeForm(form), "application/x-www-form-urlencoded");
}

std::future<httplib::Result> DevServerTest::PostInBackground(const DevServer& server, std::string endpoint, Form form) {
    // The async policy starts the request now, where a deferred one would run only at get(). The
    // server is captured by reference and must outlive the future, whose destructor waits for the
    // request to end.
    return std::async(std::launch::async, [&server, endpoint = std::move(endpoint), form = std::move(form)] {
        return Post(server, endpoint, form, std::chrono::seconds(60));
    });
}

nlohmann::json DevServerTest::PostJson(const DevServer& server, const std::string& endpoint, const Form& form) {
    const httplib::Result result = Post(server, endpoint, form);
    if (!result) {
        ADD_FAILURE() << endpoint << ": no answer, error " << httplib::to_string(result.error());
        return nullptr;
    }
    EXPECT_EQ(result->status, 200) << endpoint;
    // With exceptions off, unreadable text gives a discarded value, which fails the object check
    // below instead of throwing.
    nlohmann::json answer = nlohmann::json::parse(result->body, nullptr, false);
    EXPECT_TRUE(answer.is_object()) << endpoint << ": " << result->body;
    return answer;
}

nlohmann::json DevServerTest::Initialize(const DevServer& server, const std::string& deviceId) {
    return PostJson(server, "initialize",
                    WithCredentials({{"platform", "2"},
                                     {"environment", "3"},
                                     {"deviceId", deviceId},
                                     {"userAge", "0"},
                                     {"lang", "English"},
                                     {"deviceModel", "Test Phone"},
                                     {"deviceOs", "Test OS 1"},
                                     {"clientVersion", "1.4"}}));
}

} // namespace gmdev::test
