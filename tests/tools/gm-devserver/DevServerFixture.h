#pragma once

// Shared set-up for the dev server tests: a temporary data folder, a server on a free
// loopback port, and an HTTPS client that trusts the server's certificate.

#include "gmdev/DevServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gmdev::test {

/// Development credentials of the test game.
inline constexpr std::int64_t GameId = 1001;
inline constexpr const char* SecretKey = "test-secret-key-1001";

/// A form field list in sending order.
using Form = std::vector<std::pair<std::string, std::string>>;

/// Percent-encodes `fields` as application/x-www-form-urlencoded.
std::string EncodeForm(const Form& fields);

/// The three leading fields every request starts with, then `extra`.
Form WithCredentials(Form extra, std::int64_t gameId = GameId, const std::string& secretKey = SecretKey);

/// Fixture: a fresh data folder per test, removed afterwards.
class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A config for the data folder with the test game (A/B split 50/50, quality 7).
    [[nodiscard]] DevServerConfig Config() const;
    /// Starts a server with `config`; fails the test when it does not start.
    std::unique_ptr<DevServer> StartServer(DevServerConfig config);
    std::unique_ptr<DevServer> StartServer() { return StartServer(Config()); }

    /// POSTs `form` to "/tracker/<endpoint>" over HTTPS trusting the server's certificate.
    static httplib::Result Post(const DevServer& server, const std::string& endpoint, const Form& form,
                                std::chrono::milliseconds readTimeout = std::chrono::seconds(5));
    /// POSTs on another thread, for a request the server holds; the client waits up to 60 s.
    static std::future<httplib::Result> PostInBackground(const DevServer& server, std::string endpoint, Form form);
    /// POSTs and decodes a 200 answer as JSON; fails the test otherwise.
    static nlohmann::json PostJson(const DevServer& server, const std::string& endpoint, const Form& form);
    /// Handshake for `deviceId`; returns the decoded answer.
    static nlohmann::json Initialize(const DevServer& server, const std::string& deviceId);
    /// An HTTPS client for the control API (or any path) that trusts the server.
    static std::unique_ptr<httplib::SSLClient> TrustingClient(const DevServer& server);
    /// Waits for the server's threads (for an event, not for a time): true once done() holds,
    /// false after a limit far above what any machine needs.
    static bool WaitUntil(const std::function<bool()>& done);

    std::filesystem::path _dataDir;
};

} // namespace gmdev::test
